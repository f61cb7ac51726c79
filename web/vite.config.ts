import { fileURLToPath } from 'node:url';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import { resolveAuthenticatorStorePages } from './account/authenticatorStores.ts';
import { resolveApiBaseUrl } from './api/apiBaseUrl.ts';
import { resolvePinnedBarcodeKeys } from './codes/pinnedKeys.ts';
import { heartbeatSamplesPlugin } from './scripts/heartbeatSamples.ts';
import { pageShellPlugin } from './scripts/pageShell.ts';
import { pureComponentsPlugin } from './scripts/pureComponentsPlugin.ts';
import { routeFilesPlugin } from './scripts/routeFilesPlugin.ts';
import { routePagesPlugin } from './scripts/routePagesPlugin.ts';
import { startTextsPlugin } from './scripts/startTextsPlugin.ts';

const webDir = fileURLToPath(new URL('.', import.meta.url));
// Read first: the pinned keys a build may do without depend on the backend it is built for.
const apiBaseUrl = resolveApiBaseUrl(process.env.API_BASE_URL);

export default defineConfig({
  root: webDir,
  publicDir: 'assets/public',
  plugins: [react(), pageShellPlugin({ startScreens: true }), heartbeatSamplesPlugin(), routePagesPlugin(`${webDir}app`), routeFilesPlugin(`${webDir}app`), pureComponentsPlugin(), startTextsPlugin(`${webDir}i18n/locales/en.json`)],
  define: {
    __OP_API_BASE_URL__: JSON.stringify(apiBaseUrl),
    __OP_PINNED_BARCODE_KEYS__: JSON.stringify(resolvePinnedBarcodeKeys(process.env.PINNED_BARCODE_KEYS, apiBaseUrl)),
    __OP_AUTHENTICATOR_STORE_PAGES__: JSON.stringify(resolveAuthenticatorStorePages(process.env)),
    // The end-to-end build puts a stand-in behind the talk adapter (no service is reachable there).
    __OP_TALK_FAKES__: JSON.stringify(process.env.OP_TALK_FAKES === '1'),
  },
  build: {
    outDir: process.env.OP_WEB_OUT_DIR ?? '../web-build',
    emptyOutDir: true,
    // The shell embeds every file; inline-data assets would only blur the asset table.
    assetsInlineLimit: 0,
    // Both web views load module preloads themselves; the polyfill would only weigh on the entry.
    modulePreload: { polyfill: false },
    // The talk adapter's chunk carries both service libraries; it loads only with the talk area.
    chunkSizeWarningLimit: 2_500,
  },
  test: {
    name: 'web',
    root: webDir,
    environment: 'jsdom',
    setupFiles: ['./test/setup.ts'],
    include: ['**/*.test.{ts,tsx}'],
    // Screen and store tests talk to a real test backend; on a busy machine a few of them
    // take longer than the default five seconds without anything being wrong.
    testTimeout: 20_000,
  },
});
