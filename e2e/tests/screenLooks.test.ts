import type { Page } from 'playwright-core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { TestBrowser } from '../support/browser.ts';
import { useHarness } from '../support/harness.ts';
import { loggedInAccount, memberPage, type StoredMember } from '../support/onboarding.ts';

// How screens look in Chromium where jsdom cannot tell: computed colours, geometry, mirroring.
const harness = useHarness();
let browser: TestBrowser;
const opened: Page[] = [];

beforeAll(async () => {
  browser = await harness.openBrowser();
});
afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.close()));
});

/** A member with a login e-mail and a password and one identity, as a sign-in leaves them. */
async function securedMember(nickname: string): Promise<StoredMember> {
  const member = await loggedInAccount(harness, nickname);
  await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ id: `${nickname}-home`, nickname, isDefault: true }]);
  return member;
}

/** The member's page at `path`, in the locale given (English unless told). */
async function pageOf(who: StoredMember, path: string, locale = 'en'): Promise<{ page: Page; errors: string[] }> {
  const opening = await memberPage(harness, browser, who, path, opened, { locale });
  await opening.page.waitForFunction((rtl) => (document.documentElement.dir === 'rtl') === rtl, locale === 'ar');
  return opening;
}

/** The WCAG contrast ratio of two computed `rgb(...)` colours. */
function contrast(first: string, second: string): number {
  const luminance = (colour: string) => {
    const [r = 0, g = 0, b = 0] = (colour.match(/[\d.]+/g) ?? []).slice(0, 3).map((value) => {
      const c = Number(value) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(first), luminance(second)].sort((a, b) => b - a) as [number, number];
  return (light + 0.05) / (dark + 0.05);
}

/** What shows behind an element: its own background, or the first one that is not transparent above it. */
const SHOWN_BEHIND = `(element) => {
  for (let at = element; at; at = at.parentElement) {
    const colour = getComputedStyle(at).backgroundColor;
    if (colour !== 'rgba(0, 0, 0, 0)' && colour !== 'transparent') return colour;
  }
  return 'rgb(0, 0, 0)';
}`;

describe('how the account and identity screens look', () => {
  it('writes the country rows legibly on the sheet, before and after a country is chosen', async () => {
    const who = await securedMember('Ada');
    const { page, errors } = await pageOf(who, '/account');
    const readRows = async () => {
      const sheet = page.getByRole('dialog');
      await sheet.getByText('Germany', { exact: true }).waitFor();
      return sheet.evaluate((dialog, behind) => {
        const shownBehind = new Function(`return ${behind}`)() as (element: Element) => string;
        const names = ['Germany', 'France', 'Åland Islands'];
        return names.map((name) => {
          const label = Array.from(dialog.querySelectorAll('span')).find((span) => span.textContent === name)!;
          return { name, text: getComputedStyle(label).color, behind: shownBehind(label) };
        });
      }, SHOWN_BEHIND);
    };

    await page.getByRole('button', { name: 'Choose your country' }).click();
    for (const row of await readRows()) expect(contrast(row.text, row.behind), row.name).toBeGreaterThan(7);
    await page.getByRole('dialog').getByText('Germany', { exact: true }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.getByTestId('country-card').getByRole('link', { name: 'Change' }).click();
    for (const row of await readRows()) expect(contrast(row.text, row.behind), row.name).toBeGreaterThan(4.5);
    expect(errors).toEqual([]);
  });

  it('shows the whole share sheet of an identity inside the window', async () => {
    const who = await securedMember('Ada');
    const { page, errors } = await pageOf(who, '/identity');
    await page.getByRole('button', { name: 'Show a code for Ada' }).click();
    const sheet = page.getByRole('dialog');
    await sheet.getByText(/^https:\/\//).waitFor();
    // At the window's usual size nothing of it lies past the layer's edges, nor needs scrolling.
    for (const mode of ['online', 'offline']) {
      if (mode === 'offline') {
        await sheet.getByRole('button', { name: 'Generate offline barcode' }).click();
        await sheet.getByRole('button', { name: 'Back to online barcode' }).waitFor();
      }
      const fit = await sheet.evaluate((dialog) => {
        const box = dialog.getBoundingClientRect();
        const scroller = dialog.parentElement!;
        return { top: box.top, bottom: box.bottom, height: innerHeight, hidden: scroller.scrollHeight - scroller.clientHeight };
      });
      expect(fit.top, mode).toBeGreaterThanOrEqual(0);
      expect(fit.bottom, mode).toBeLessThanOrEqual(fit.height);
      expect(fit.hidden, mode).toBe(0);
    }
    expect(errors).toEqual([]);
  });

  it('points the back chevron to the reading start, right in a right-to-left locale', async () => {
    const who = await securedMember('Ada');
    const chevron = async (locale: string) => {
      const { page } = await pageOf(who, '/account', locale);
      const back = page.getByRole('button').first();
      await back.waitFor();
      // The tip of the chevron (the polyline's middle point) against the middle of the button.
      return back.evaluate((button) => {
        const line = button.querySelector('polyline')!;
        const box = button.getBoundingClientRect();
        const tip = line.points.getItem(1);
        const matrix = line.getScreenCTM()!;
        const tipX = matrix.a * tip.x + matrix.c * tip.y + matrix.e;
        return tipX < box.left + box.width / 2 ? 'left' : 'right';
      });
    };
    expect(await chevron('en')).toBe('left');
    expect(await chevron('ar')).toBe('right');
  });

  it('draws the reasons and the check of the report sheet in the kit, not as the platform draws form inputs', async () => {
    const [ann, cy] = [await securedMember('Ann'), await securedMember('Cy')];
    const { id } = (await harness.backend.control('POST', '/connections', {
      playerId: ann.playerId,
      otherPlayerId: cy.playerId,
      identity: { id: 'Ann-home', nickname: 'Ann' },
      otherIdentity: { id: 'Cy-home', nickname: 'Cy' },
    })) as { id: string };
    const { page, errors } = await pageOf(ann, `/connection/${id}`);
    await page.getByRole('button', { name: 'Block', exact: true }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Block and report' }).click();
    await dialog.getByText('Report Cy').waitFor();

    const controls = await dialog.evaluate((sheet) =>
      Array.from(sheet.querySelectorAll('input, [role="radio"], [role="checkbox"]')).map((control) => ({
        tag: control.tagName.toLowerCase(),
        appearance: getComputedStyle(control).appearance,
      })),
    );
    // Ten reasons and the one check, each a kit control with no native look.
    expect(controls.filter((control) => control.tag !== 'input')).toHaveLength(11);
    expect(controls.filter((control) => control.tag === 'input' || control.appearance !== 'none')).toEqual([]);
    await dialog.getByRole('radio', { name: 'Spam or a scam' }).click();
    expect(await dialog.getByRole('radio', { name: 'Spam or a scam' }).getAttribute('aria-checked')).toBe('true');
    expect(errors).toEqual([]);
  });
});
