import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vite';
import { resolveApiBaseUrl } from '../api/apiBaseUrl.ts';
import { pageShellPlugin } from '../scripts/pageShell.ts';
import { startTextsPlugin } from '../scripts/startTextsPlugin.ts';

// The kit gallery: a page for the end-to-end tests only, built on its own into build/,
// so it never reaches the client's export or the shell's asset table.
const galleryDir = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: galleryDir,
  publicDir: '../assets/public',
  plugins: [react(), pageShellPlugin(), startTextsPlugin(`${galleryDir}../i18n/locales/en.json`)],
  define: {
    __OP_API_BASE_URL__: JSON.stringify(resolveApiBaseUrl(process.env.API_BASE_URL)),
  },
  logLevel: 'warn',
  build: {
    outDir: '../../build/kit-gallery',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
});
