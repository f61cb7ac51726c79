import type { Locator, Page } from 'playwright-core';
import { LEAKS } from '../../web/test/leaks.ts';
import { SAID_ATTRIBUTES, unfilledIn } from '../../web/test/unfilled.ts';

// Buttons that end the member's session: pressed, every later one would be pressed signed out.
const LEAVES = /^(Log out|Delete (my|the) account)/;

/** Counts the page's calls still out, so that a test can wait until the screen has stopped asking. */
export function callsOut(page: Page): () => number {
  let out = 0;
  page.on('request', () => (out += 1));
  page.on('requestfinished', () => (out -= 1));
  page.on('requestfailed', () => (out -= 1));
  return () => out;
}

/** Until no call has been out for a little while (at most a few seconds). */
export async function settled(page: Page, out: () => number): Promise<void> {
  const until = Date.now() + 4_000;
  let quiet = 0;
  while (Date.now() < until && quiet < 3) {
    await page.waitForTimeout(50);
    quiet = out() === 0 ? quiet + 1 : 0;
  }
}

/** What is wrong with what the page shows now: an error screen, a blank page, an unread value, a sentence with a gap, no way back. */
export async function faultsOf(page: Page, when: string): Promise<string[]> {
  const faults: string[] = [];
  const address = decodeURIComponent(page.url().replace(/\+/g, ' '));
  if (LEAKS.test(address)) faults.push(`${when}: the address ${address}`);
  if ((await page.getByTestId('root-error').count()) > 0) faults.push(`${when}: the error screen`);
  // A screen loaded on demand shows nothing for a moment after its address changed.
  await page.waitForFunction(() => document.body.innerText.trim() !== '', undefined, { timeout: 3_000 }).catch(() => undefined);
  const shown = (await page.evaluate(() => document.body.innerText)).trim();
  if (shown === '') faults.push(`${when}: a blank page at ${address}`);
  const leak = LEAKS.exec(shown);
  if (leak) faults.push(`${when}: "${shown.slice(Math.max(0, leak.index - 60), leak.index + 40)}"`);
  const texts = await page.evaluate((said) => {
    const found: string[] = [];
    for (const element of Array.from(document.body.querySelectorAll('*'))) {
      const text = element.textContent ?? '';
      if (text.length <= 400) found.push(text);
      for (const name of said) found.push(element.getAttribute(name) ?? '');
    }
    return found;
  }, [...SAID_ATTRIBUTES]);
  for (const sentence of unfilledIn(texts)) faults.push(`${when}: a sentence with a value left empty, ${sentence}`);
  const ways = await page.locator('nav, [aria-label="Back"], [aria-label="Leave full screen"], button:has-text("Back"), a[href]').count();
  if (ways === 0 && !address.includes('/onboarding/')) faults.push(`${when}: no way back at ${address}`);
  return faults;
}

/** Each button of the screen (or of a sheet on it) as it shows now, by its name and its place among those of that name. */
async function buttonsOf(within: Page | Locator): Promise<Array<{ name: string; nth: number }>> {
  const names = await within.getByRole('button').evaluateAll((buttons) =>
    buttons.map((b) => (b.getAttribute('aria-label') ?? b.textContent ?? '').trim()),
  );
  const seen = new Map<string, number>();
  return names.filter((name) => name !== '').map((name) => {
    const nth = seen.get(name) ?? 0;
    seen.set(name, nth + 1);
    return { name, nth };
  });
}

/**
 * Opens the screen (`open` leaves the page on it, settled), then presses each of its buttons
 * in turn on the screen opened afresh, and gathers what was wrong after the opening and after
 * each press. A press that opens a sheet has each of the sheet's buttons pressed too (on the
 * sheet opened afresh), so that what a confirmation sends is answered as well. Buttons that
 * end the session are left alone.
 */
export async function pressEveryButton(page: Page, out: () => number, open: () => Promise<void>): Promise<string[]> {
  await open();
  const faults = await faultsOf(page, 'opened');
  faults.push(...(await pressEach(page, out, open, page, 'after')));
  return faults;
}

async function pressEach(page: Page, out: () => number, open: () => Promise<void>, within: Page | Locator, when: string): Promise<string[]> {
  const faults: string[] = [];
  let fresh = true;
  for (const { name, nth } of await buttonsOf(within)) {
    if (LEAVES.test(name)) continue;
    if (!fresh) await open();
    const button = within.getByRole('button', { name, exact: true }).nth(nth);
    if (!(await button.isVisible().catch(() => false)) || !(await button.isEnabled().catch(() => false))) continue;
    const sheetsBefore = await page.getByRole('dialog').count();
    await button.click();
    fresh = false;
    await settled(page, out);
    const pressed = `${when} "${name}"`;
    faults.push(...(await faultsOf(page, pressed)));
    // One level of sheets: a sheet's own sheets are seldom more than a confirmation's result.
    if (within === page && (await page.getByRole('dialog').count()) > sheetsBefore) {
      const reopen = async () => {
        await open();
        await page.getByRole('button', { name, exact: true }).nth(nth).click();
        await settled(page, out);
      };
      faults.push(...(await pressEach(page, out, reopen, page.getByRole('dialog').last(), `${pressed}, then`)));
    }
  }
  return faults;
}
