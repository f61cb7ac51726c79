// What the client's screens make the page load, in brotli bytes (quality 11, as the asset
// table packs them): every script and style sheet the welcome screen fetches before it
// shows, and what opening the talk and the matching areas adds. Fonts are left out (they
// have a gate of their own). Measured in Chromium on the export, so lazy chunks count
// exactly when the client really asks for them.
// Usage: npx tsx bench/bundle_sizes.ts [--first-screen] [--list]   (after the web client is built)
//   --first-screen: only the welcome screen's figure; --list: each file with its size.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
import type { Page } from 'playwright-core';
import { startHarness } from '../e2e/support/harness.ts';
import { freshPage, startSignedIn, type StoredMember } from '../e2e/support/onboarding.ts';

const EXPORT = fileURLToPath(new URL('../web-build/', import.meta.url));

function brotliBytes(path: string): number {
  const body = readFileSync(`${EXPORT}${path.replace(/^\//, '')}`);
  return brotliCompressSync(body, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
}

/** Collects the page's script and style-sheet paths from the moment it is called. */
function watchCode(page: Page): () => string[] {
  const seen = new Set<string>();
  page.on('request', (request) => {
    const type = request.resourceType();
    const path = new URL(request.url()).pathname;
    if ((type === 'script' || type === 'stylesheet') && path.startsWith('/assets/')) seen.add(path);
  });
  return () => [...seen];
}

const total = (paths: string[]) => paths.reduce((sum, path) => sum + brotliBytes(path), 0);

/** Waits until no script or style sheet has been asked for during a quiet spell. */
async function settle(page: Page, seen: () => string[]): Promise<void> {
  let count = -1;
  while (count !== seen().length) {
    count = seen().length;
    await page.waitForTimeout(750);
  }
}

const firstScreenOnly = process.argv.includes('--first-screen');
const listFiles = process.argv.includes('--list');

const harness = await startHarness();
try {
  {
    const { page } = await freshPage(harness);
    const seen = watchCode(page);
    await page.goto(`${harness.pageOrigin}/`);
    await page.getByRole('button', { name: "Let's go" }).waitFor({ timeout: 20_000 });
    if (listFiles) for (const path of seen()) console.log(`  ${brotliBytes(path)} ${path}`);
    console.log(`first-screen-brotli-bytes: ${total(seen())}`);
  }

  if (!firstScreenOnly) {
    const member = (await harness.backend.control('POST', '/players', { nickname: 'Bench' })) as StoredMember;
    await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ nickname: 'Bench', isDefault: true }]);
    // Each area opened the way a member opens it from the first signed-in screen.
    const areas: Array<[name: string, open: (page: Page) => Promise<void>]> = [
      ['talk', async (page) => {
        await page.getByRole('button', { name: 'Your conversations' }).click();
        await page.getByRole('heading', { name: 'Your conversations' }).waitFor({ timeout: 20_000 });
      }],
      ['matching', async (page) => {
        await page.locator('button[data-tab="orvantance"]').click();
        await page.getByRole('heading', { name: 'Orvantance' }).waitFor({ timeout: 20_000 });
      }],
    ];
    for (const [name, open] of areas) {
      const { page } = await freshPage(harness);
      await startSignedIn(page, member);
      const before = watchCode(page);
      await page.goto(`${harness.pageOrigin}/`);
      await page.getByText('Meet in real life').waitFor({ timeout: 20_000 });
      await settle(page, before);
      const loaded = new Set(before());
      const after = watchCode(page);
      await open(page);
      await settle(page, after);
      console.log(`${name}-route-brotli-bytes: ${total(after().filter((p) => !loaded.has(p)))}`);
    }
  }
} finally {
  await harness.stop();
}
