import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The build and run scripts and the Makefile, driven as a developer drives them.
export default defineConfig({
  test: {
    name: 'scripts',
    root: fileURLToPath(new URL('.', import.meta.url)),
    environment: 'node',
    include: ['tests/**/*.test.ts'],
    testTimeout: 60_000,
  },
});
