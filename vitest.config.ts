import { availableParallelism } from 'node:os';
import { defineConfig } from 'vitest/config';

// Unit tests of every workspace in one run; the end-to-end suite has its own config.
export default defineConfig({
  test: {
    projects: ['web/vite.config.ts', 'test-backend/vitest.config.ts', 'scripts/vitest.config.ts'],
    // One worker per core: by default one core is left to the main process, which has little
    // to do while the files run, and on a two-core machine that halves the run's speed.
    maxWorkers: availableParallelism(),
  },
});
