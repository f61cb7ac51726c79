import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { bakedApiBaseUrl, openBrowser, type TestBrowser } from '../support/browser.ts';
import { serveExport, type StaticShellServer } from '../support/staticShellServer.ts';
import { STRIP_FACES } from '../../web/ui/theme/stripFaces.ts';

const ROOT = fileURLToPath(new URL('../../', import.meta.url));
const GALLERY_OUT = `${ROOT}build/kit-gallery/`;
const SCREENSHOTS = `${ROOT}build/screenshots/`;
const EXPORT = `${ROOT}web-build/`;
const VOID = 'rgb(8, 4, 16)';

let gallery: StaticShellServer;
let shell: StaticShellServer;
let browser: TestBrowser;

beforeAll(async () => {
  // The gallery is built here, apart from the client's export, so it never ships.
  execFileSync('npm', ['run', '--silent', 'build:gallery', '-w', 'web'], { cwd: ROOT, stdio: 'inherit' });
  mkdirSync(SCREENSHOTS, { recursive: true });
  gallery = await serveExport(GALLERY_OUT);
  shell = await serveExport(EXPORT);
  browser = await openBrowser({ backendOrigin: new URL(bakedApiBaseUrl()).origin });
}, 120_000);

afterAll(async () => {
  await browser?.close();
  await Promise.all([gallery?.close(), shell?.close()]);
});

async function openGallery(locale: 'en' | 'ar') {
  const page = await browser.context.newPage();
  // The device reads as English; a stored choice of Arabic is taken at start.
  await page.addInitScript((code) => {
    localStorage.setItem('op.locale.device', 'en');
    localStorage.setItem('op.locale', code);
  }, locale);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${gallery.origin}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.fonts.status === 'loaded' && !!document.querySelector('[data-variant="display"]'));
  await page.waitForFunction((rtl) => (document.documentElement.dir === 'rtl') === rtl, locale === 'ar');
  // The page's direction is set before the texts render again in the chosen locale.
  await page.waitForFunction((rtl) => {
    const eyebrow = document.querySelector('[data-variant="eyebrow"]');
    return !!eyebrow && getComputedStyle(eyebrow).textAlign === (rtl ? 'right' : 'left');
  }, locale === 'ar');
  return { page, errors };
}

describe('kit gallery', () => {
  it.each(['en', 'ar'] as const)('renders every component in %s', async (locale) => {
    const { page, errors } = await openGallery(locale);
    const facts = await page.evaluate(() => {
      const style = (el: Element | null) => (el ? getComputedStyle(el) : null);
      const eyebrow = style(document.querySelector('[data-variant="eyebrow"]'));
      const display = style(document.querySelector('[data-variant="display"]'));
      const ghost = Array.from(document.querySelectorAll('button')).find((b) => b.textContent === 'Ghost');
      return {
        eyebrowAlign: eyebrow?.textAlign,
        eyebrowSpacing: eyebrow?.letterSpacing,
        displayFont: display?.fontFamily.split(',')[0]?.replace(/"/g, ''),
        ghostLabel: style(ghost?.querySelector('span') ?? null)?.color,
        poppinsReady: document.fonts.check('16px "Poppins-Regular"'),
        boldGain: (() => {
          // A Latin title at its own weight against the same text asked for at 400.
          const title = document.querySelector('[data-variant="title"]') as HTMLElement;
          const width = (weight: string) => {
            const copy = title.cloneNode(true) as HTMLElement;
            copy.textContent = 'Orvantance Pellit';
            Object.assign(copy.style, { position: 'absolute', whiteSpace: 'nowrap', width: 'auto', fontWeight: weight });
            title.after(copy);
            const measured = copy.getBoundingClientRect().width;
            copy.remove();
            return measured;
          };
          return width('') / width('400');
        })(),
      };
    });
    if (locale === 'ar') {
      // Arabic script takes its letters from one full Arabic font before the platform's sans-serif.
      expect(facts).toMatchObject({ eyebrowAlign: 'right', eyebrowSpacing: 'normal', displayFont: 'OP Arabic Script' });
      // The platform font stands in for Poppins and draws its own bold for a title.
      expect(facts.boldGain).toBeGreaterThan(1.02);
    } else {
      expect(facts).toMatchObject({ eyebrowAlign: 'left', eyebrowSpacing: '4px', displayFont: 'Poppins-ExtraBold' });
      // Poppins-Bold is bold already: the browser must not embolden it again.
      expect(facts.boldGain).toBeCloseTo(1, 3);
    }
    expect(facts.ghostLabel).toBe('rgb(41, 224, 230)');
    expect(facts.poppinsReady).toBe(true);
    await page.screenshot({ path: `${SCREENSHOTS}kit-${locale}.png`, fullPage: true });
    expect(errors).toEqual([]);
    await page.close();
  });

  it.each(['en', 'ar'] as const)('fills the chosen chip, dims a disabled and a busy chip alike and keeps a long name in its row in %s', async (locale) => {
    const { page, errors } = await openGallery(locale);
    const looks = () =>
      page.evaluate(() => {
        // Only the chips section: other kit controls there share the chips' names (a "Disabled" button, an "Off" switch).
        const chips = Array.from(document.querySelectorAll('section[data-section="chips"] button'));
        return Object.fromEntries(
          chips.map((chip) => {
            const style = getComputedStyle(chip);
            const text = chip.lastElementChild as Element;
            const name = chip.getAttribute('aria-label') ?? text.textContent ?? '';
            return [name, { fill: style.backgroundColor, ink: getComputedStyle(text).color, opacity: style.opacity, cursor: style.cursor }];
          }),
        );
      });
    const AMBER = 'rgb(240, 160, 32)';
    const OFF = { fill: 'rgba(255, 255, 255, 0.03)', ink: 'rgb(185, 168, 216)', opacity: '1', cursor: 'pointer' };
    const before = await looks();
    expect(before).toMatchObject({
      Toggle: { fill: AMBER, ink: VOID, opacity: '1', cursor: 'pointer' },
      Off: OFF,
      Disabled: { ...OFF, opacity: '0.5', cursor: 'default' },
      Busy: { ...OFF, opacity: '0.5', cursor: 'default' },
      'Chosen, disabled': { fill: AMBER, ink: VOID, opacity: '0.5', cursor: 'default' },
      'Ada Lovelace': { fill: AMBER, ink: VOID },
      one: { fill: AMBER, ink: VOID },
      two: OFF,
      Action: { ink: 'rgb(242, 236, 250)', opacity: '1' },
    });

    // Pressed, a toggle turns off and a radio takes the choice from its neighbour.
    await page.getByRole('button', { name: 'Toggle' }).click();
    await page.getByRole('radio', { name: 'two' }).click();
    expect(await looks()).toMatchObject({ Toggle: OFF, one: OFF, two: { fill: AMBER, ink: VOID } });

    // The focus ring stands out on the filled chip too.
    await page.getByRole('radio', { name: 'three' }).focus();
    await page.keyboard.press('Shift+Tab');
    const ring = await page.getByRole('radio', { name: 'two' }).evaluate((chip) => {
      const style = getComputedStyle(chip);
      return { focused: chip === document.activeElement, outline: `${style.outlineStyle} ${style.outlineColor}` };
    });
    expect(ring).toEqual({ focused: true, outline: 'solid rgb(41, 224, 230)' });
    // Right goes on to the next choice where the page reads left to right, and back where it reads right to left.
    await page.keyboard.press('ArrowRight');
    const next = locale === 'ar' ? 'one' : 'three';
    await page.getByRole('radio', { name: next, checked: true }).waitFor();
    expect(await page.getByRole('radio', { name: next }).evaluate((chip) => chip === document.activeElement)).toBe(true);

    const geometry = await page.evaluate((rtl) => {
      const box = (document.querySelector('[data-testid="narrow-chips"]') as HTMLElement).getBoundingClientRect();
      const long = (document.querySelector('[data-testid="narrow-chips"] button') as HTMLElement).getBoundingClientRect();
      const chips = Array.from(document.querySelectorAll('section[data-section="chips"] button'));
      const ada = chips.find((b) => b.lastElementChild?.textContent === 'Ada Lovelace') as HTMLElement;
      const [picture, label] = Array.from(ada.children).map((child) => child.getBoundingClientRect().left);
      const plain = (chips.find((b) => b.textContent === 'Off') as HTMLElement).getBoundingClientRect();
      return {
        inside: long.left >= box.left - 0.5 && long.right <= box.right + 0.5,
        oneLine: Math.abs(long.height - plain.height) < 1,
        pictureFirst: rtl ? picture! > label! : picture! < label!,
      };
    }, locale === 'ar');
    expect(geometry).toEqual({ inside: true, oneLine: true, pictureFirst: true });
    expect(errors).toEqual([]);
    await page.close();
  });

  it('closes the sheet when Escape is released', async () => {
    const { page } = await openGallery('en');
    await page.getByRole('button', { name: 'Open sheet' }).click();
    await page.getByRole('dialog').waitFor();
    // Past the fade-in, so the picture shows the sheet as it rests.
    await page.waitForFunction(() => document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity));
    await page.screenshot({ path: `${SCREENSHOTS}kit-sheet.png` });
    await page.keyboard.press('Escape');
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    await page.close();
  });
});

describe('page shell', () => {
  it('paints the void colour before any script, with fonts preloaded and registered', async () => {
    const plain = await openBrowser({ backendOrigin: new URL(bakedApiBaseUrl()).origin, javaScriptEnabled: false });
    try {
      const page = await plain.context.newPage();
      await page.goto(`${shell.origin}/circle/42`, { waitUntil: 'load' });
      const facts = await page.evaluate(() => ({
        blank: getComputedStyle(document.querySelector('#root > div') as Element).backgroundColor,
        faces: Array.from(document.fonts as unknown as Iterable<FontFace>)
          .map((face) => face.family.replace(/"/g, ''))
          .sort(),
        preloads: Array.from(document.querySelectorAll('link[rel="preload"][as="font"]')).map(
          (l) => new URL((l as HTMLLinkElement).href).pathname,
        ),
        styles: document.querySelectorAll('link[rel="preload"][as="style"] + link[rel="stylesheet"]').length,
      }));
      expect(facts.blank).toBe(VOID);
      // The Arabic-script faces (regular and bold) are the system's own font (local), never downloaded.
      // The language strip's faces are the page's own small files, one per script it cuts out.
      const strip = Object.values(STRIP_FACES).map((face) => face.family);
      expect(facts.faces).toEqual(
        ['OP Arabic Script', 'OP Arabic Script', ...strip, 'Poppins-Bold', 'Poppins-ExtraBold', 'Poppins-Medium', 'Poppins-Regular', 'Poppins-SemiBold'].sort(),
      );
      expect(facts.preloads).toHaveLength(5 + strip.length);
      expect(facts.styles).toBeGreaterThan(0);
      await page.screenshot({ path: `${SCREENSHOTS}shell-first-paint.png` });

      for (const face of facts.preloads) {
        const response = await page.request.get(`${shell.origin}${face}`);
        const signature = face.endsWith('.woff2') ? Buffer.from('wOF2') : Buffer.from([0, 1, 0, 0]);
        expect((await response.body()).subarray(0, 4)).toEqual(signature);
      }
    } finally {
      await plain.close();
    }
  });

  it('leaves the fonts, the preloads and the blank view out of the not-found page', () => {
    const notFound = readFileSync(`${EXPORT}+not-found.html`, 'utf8');
    // Only downloaded faces count: the Arabic-script face is the system's own font.
    expect(notFound).not.toMatch(/rel="preload"|@font-face\{font-family:"Poppins|url\([^)]*\.ttf|background-color:rgba\(8,4,16/);
    expect(notFound).toContain('<div id="root"></div>');
  });
});
