import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// Browser suites share one machine's Chromium and ports: run them one file at a time.
export default defineConfig({
  test: {
    name: 'e2e',
    root: fileURLToPath(new URL('.', import.meta.url)),
    environment: 'node',
    include: ['tests/**/*.test.ts'],
    setupFiles: ['support/shellSuiteSetup.ts'],
    // A failed test's error says what the desktop, its windows and the pages looked like then.
    runner: fileURLToPath(new URL('support/sceneRunner.ts', import.meta.url)),
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
