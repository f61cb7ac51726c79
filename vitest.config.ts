import { defineConfig } from 'vitest/config';

// Unit tests of every workspace in one run; the end-to-end suite has its own config.
export default defineConfig({
  test: {
    projects: ['web/vite.config.ts', 'test-backend/vitest.config.ts', 'scripts/vitest.config.ts'],
  },
});
