// Texts that members write, as Chromium draws them: a direction control inside a name must not
// reorder the name itself nor the sentence that it is put into, in a left-to-right locale and
// in a right-to-left one. The order is read from where each character is drawn.
import type { Locator, Page } from 'playwright-core';
import { afterEach, describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, startSignedIn, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

const RLO = '\u202E';
const PDF = '\u202C';
/** Reads "Annexe.png" when the override is obeyed. */
const SPOOF = `Ann${RLO}gnp.exe${PDF}`;
/** An override that is never closed: obeyed, it reverses everything after it on the line. */
const OPEN_OVERRIDE = `${RLO}Ann`;

const opened: Page[] = [];
afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.close()));
});

async function pageIn(locale: 'en' | 'ar', member?: StoredMember): Promise<{ page: Page; errors: string[] }> {
  const { page, errors } = await freshPage(harness);
  opened.push(page);
  if (member) await startSignedIn(page, member);
  // The device reads as English; a stored choice of Arabic is taken at start.
  await page.addInitScript((code) => {
    localStorage.setItem('op.locale.device', 'en');
    localStorage.setItem('op.locale', code);
  }, locale);
  return { page, errors };
}

/**
 * The characters of the element in the order they stand on the screen, left to right and
 * line by line; characters drawn with no width (direction controls) are left out.
 */
function drawnOrder(element: Locator): Promise<string> {
  return element.evaluate((root) => {
    const glyphs: Array<{ ch: string; x: number; y: number }> = [];
    const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
      for (let i = 0; i < node.data.length; i += 1) {
        const range = document.createRange();
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const box = range.getBoundingClientRect();
        if (box.width === 0) continue;
        glyphs.push({ ch: node.data[i] ?? '', x: box.left + box.width / 2, y: Math.round(box.top + box.height / 2) });
      }
    }
    glyphs.sort((a, b) => (Math.abs(a.y - b.y) > 4 ? a.y - b.y : a.x - b.x));
    return glyphs.map((g) => g.ch).join('');
  });
}

/** The invitation screen of an identity link whose inviter is called `name`, as a visitor sees it. */
async function invitationFrom(name: string, locale: 'en' | 'ar'): Promise<Page> {
  const token = `memberTexts${Math.random().toString(36).slice(2, 12)}`;
  await harness.backend.control('POST', '/links', { token, preview: { target: 'identity', name } });
  const { page, errors } = await pageIn(locale);
  await page.goto(`${harness.pageOrigin}/join/${token}`);
  await page.waitForFunction((rtl) => (document.documentElement.dir === 'rtl') === rtl, locale === 'ar');
  await sentence(page).waitFor();
  await page.waitForFunction(() => document.fonts.status === 'loaded');
  expect(errors).toEqual([]);
  return page;
}

// On the invitation screen the inviter's name stands alone as the card's heading, and in the
// sentence below it ("Ann invited you to connect.").
const heading = (page: Page) => page.locator('span').filter({ hasText: /^Ann/ }).filter({ hasNotText: /invited you|دعاك/ }).last();
const sentence = (page: Page) => page.getByText(/invited you|دعاك/);

describe('member texts as Chromium draws them', () => {
  it('shows a name with an override in the order it was written, alone and in an English sentence', async () => {
    const spoof = await invitationFrom(SPOOF, 'en');
    expect(await drawnOrder(heading(spoof))).toBe('Anngnp.exe');
    expect(await drawnOrder(sentence(spoof))).toBe('Anngnp.exe invited you to connect.');

    const open = await invitationFrom(OPEN_OVERRIDE, 'en');
    expect(await drawnOrder(sentence(open))).toBe('Ann invited you to connect.');
  });

  it('keeps the order of an Arabic sentence around a name with an override', async () => {
    // The same sentence around a name without controls is the order to keep.
    const reference = await drawnOrder(sentence(await invitationFrom('Ann', 'ar')));
    expect(reference).toContain('Ann');
    expect(await drawnOrder(sentence(await invitationFrom(OPEN_OVERRIDE, 'ar')))).toBe(reference);

    const spoofReference = await drawnOrder(sentence(await invitationFrom('Anngnp.exe', 'ar')));
    const spoof = await invitationFrom(SPOOF, 'ar');
    expect(await drawnOrder(sentence(spoof))).toBe(spoofReference);
    expect(await drawnOrder(heading(spoof))).toBe('Anngnp.exe');
  });

  it.each(['en', 'ar'] as const)('shows a notification title with an override as written, in %s', async (locale) => {
    const member = (await harness.backend.control('POST', '/players', { nickname: 'Bruno' })) as StoredMember;
    await harness.backend.control('POST', `/players/${member.playerId}/notifications`, [
      { id: 'n-spoof', kind: 'ConnectionRequest', title: `${SPOOF} wants to connect`, body: `${OPEN_OVERRIDE} says hello` },
    ]);
    const { page, errors } = await pageIn(locale, { ...member, nickname: 'Bruno' });
    await page.goto(`${harness.pageOrigin}/notifications`);
    // The row's title and its body, each the innermost text that holds it.
    const line = (words: string) => page.locator('button[data-unread] span', { hasText: words }).last();
    await line('wants to connect').waitFor();
    expect(await drawnOrder(line('wants to connect'))).toBe('Anngnp.exe wants to connect');
    expect(await drawnOrder(line('says hello'))).toBe('Ann says hello');
    expect(errors).toEqual([]);
  });
});
