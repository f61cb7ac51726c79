import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { resolveApiBaseUrl } from './api/apiBaseUrl.ts';
import { heartbeatSamplesPlugin } from './scripts/heartbeatSamples.ts';
import { pageShellPlugin } from './scripts/pageShell.ts';
import { routePagesPlugin } from './scripts/routePagesPlugin.ts';

const webDir = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: webDir,
  publicDir: 'assets/public',
  plugins: [react(), pageShellPlugin(), heartbeatSamplesPlugin(), routePagesPlugin(`${webDir}app`)],
  define: {
    __OP_API_BASE_URL__: JSON.stringify(resolveApiBaseUrl(process.env.API_BASE_URL)),
  },
  build: {
    outDir: '../web-build',
    emptyOutDir: true,
    // The shell embeds every file; inline-data assets would only blur the asset table.
    assetsInlineLimit: 0,
  },
  test: {
    name: 'web',
    root: webDir,
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
  },
});
