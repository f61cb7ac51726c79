import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, waitForPath } from '../support/onboarding.ts';

const harness = useHarness();

/** Picks a language the way a keyboard user does: focus brings the entry into view. */
async function pickLanguage(page: Page, name: string): Promise<void> {
  const entry = page.getByRole('button', { name, exact: true }).first();
  await entry.focus();
  await page.keyboard.press('Enter');
}

async function trackPhase(page: Page): Promise<number> {
  return page.evaluate(() => {
    const track = document.querySelector<HTMLElement>('[aria-current="true"]')?.parentElement?.parentElement;
    return new DOMMatrix(getComputedStyle(track as HTMLElement).transform).m41;
  });
}

describe('language marquee', () => {
  it('switches to German at once, and to Arabic with a reload into right-to-left', async () => {
    const { page, errors } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.getByText('Find your people.').waitFor();
    await page.evaluate(() => ((window as unknown as { __samePage: boolean }).__samePage = true));

    await pickLanguage(page, 'Deutsch');
    await page.getByText('Finde deine Leute.').waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).not.toBe('rtl');
    expect(await page.evaluate(() => (window as unknown as { __samePage?: boolean }).__samePage)).toBe(true);
    expect(await page.locator('[aria-current="true"]').first().getAttribute('aria-label')).toBe('Deutsch');

    const reloaded = page.waitForEvent('load');
    await pickLanguage(page, 'العربية');
    await reloaded;
    await page.getByText('اعثر على ناسك.').waitFor();
    expect(await page.evaluate(() => document.documentElement.dir)).toBe('rtl');
    expect(await page.evaluate(() => (window as unknown as { __samePage?: boolean }).__samePage)).toBeUndefined();
    await waitForPath(page, '/onboarding/welcome');
    expect(errors).toEqual([]);
  });

  it('runs by itself, follows a drag, and stands still as one scrollable row under reduced motion', async () => {
    const { page } = await freshPage(harness);
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.getByText('Find your people.').waitFor();
    const first = await trackPhase(page);
    await page.waitForTimeout(500);
    const later = await trackPhase(page);
    expect(later).toBeLessThan(first);

    // The row follows the pointer while held (leftwards, so the phase does not wrap past its start).
    const strip = await page.locator('[aria-current="true"]').first().boundingBox();
    if (!strip) throw new Error('no marquee');
    const y = strip.y + strip.height / 2;
    await page.mouse.move(600, y);
    await page.mouse.down();
    const held = await trackPhase(page);
    await page.mouse.move(500, y, { steps: 5 });
    const dragged = await trackPhase(page);
    expect(held - dragged).toBeGreaterThan(60);
    await page.mouse.up();
    expect(await page.getByText('Find your people.').count()).toBe(1);

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.reload();
    await page.getByText('Find your people.').waitFor();
    // One row, no second copy for the endless run (the device locale's repeats are in the row itself).
    expect(await page.locator('[aria-hidden="true"] [aria-current="true"]').count()).toBe(0);
    const still = await page.evaluate(() => getComputedStyle(document.querySelector('[aria-current="true"]')!.parentElement!).overflowX);
    expect(still).toBe('auto');
    await pickLanguage(page, 'Deutsch');
    await page.getByText('Finde deine Leute.').waitFor();
  });
});
