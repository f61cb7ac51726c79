// The welcome screen's language strip in the real window (the web engine the member uses,
// under Xvfb): each name is drawn from its own small face under one shared locale, the
// strip runs and follows the mouse in both text directions, and on a computer whose GL is
// done in software it is painted without the engine's GL compositing.
import { readdirSync, readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { BINARIES, descendantProcesses, waitUntil } from '../../support/shellDesktop.js';
import { useWebClientSuite } from '../../support/shellWebClient.ts';
import { handOver } from '../../support/shellTray.js';

const suite = useWebClientSuite('keyring');

interface Entry {
  lang: string;
  family: string;
  locale: string;
}

/** Every entry of the strip's first copy: its language, font family and locale as the engine computes them. */
const entries = (): Promise<Entry[]> =>
  suite.page.evaluate<Entry[]>(`(() => {
    const copy = document.querySelector('[aria-current="true"]').parentElement;
    return Array.from(copy.children).map((e) => {
      const style = getComputedStyle(e);
      return { lang: e.lang, family: style.fontFamily, locale: style.getPropertyValue('-webkit-locale') };
    });
  })()`);

/** The strip track's horizontal offset as drawn. */
const trackX = (): Promise<number> =>
  suite.page.evaluate<number>(
    `new DOMMatrix(getComputedStyle(document.querySelector('[aria-current="true"]').parentElement.parentElement).transform).m41`,
  );

const STRIP_FACES: Record<string, string> = {
  bn: 'OP Strip Bengali',
  th: 'OP Strip Thai',
  ja: 'OP Strip Japanese',
  ko: 'OP Strip Korean',
  'zh-Hans': 'OP Strip Simplified Chinese',
  'zh-Hant': 'OP Strip Traditional Chinese',
};

/** Holds the mouse down on the strip at the window's middle, then moves it by `dx` in steps. */
async function press(window: string, y: number): Promise<(dx: number) => Promise<void>> {
  const { desktop } = suite;
  const move = (x: number) => desktop.tool('xdotool', ['mousemove', '--window', window, String(x), String(y)]);
  await move(600);
  await desktop.tool('xdotool', ['mousedown', '1']);
  return async (dx) => {
    for (let step = 1; step <= 6; step += 1) await move(600 + Math.round((dx * step) / 6));
  };
}

describe('the language strip in the window', () => {
  it('draws each script from its strip face under one locale, and keeps each name its language', async () => {
    await suite.launch(suite.desktop.home());
    await suite.page.waitForText('Find your people.');
    const shown = await entries();
    expect(shown.length).toBeGreaterThan(20);
    for (const entry of shown) {
      // The language stays on the element for assistive technology; only right-to-left names keep it for layout.
      expect(entry.lang).not.toBe('');
      expect(entry.locale.replaceAll('"', ''), entry.lang).toBe(['ar', 'ur'].includes(entry.lang) ? entry.lang : 'en');
      const face = STRIP_FACES[entry.lang];
      if (face) expect(entry.family, entry.lang).toMatch(new RegExp(`^"OP Arabic Script", "${face}", `));
      else expect(entry.family, entry.lang).not.toContain('OP Strip');
    }
    expect(new Set(shown.map((e) => e.lang))).toEqual(expect.objectContaining({ size: 24 }));
    // The faces came from the asset table and were loaded by the start.
    const loaded = await suite.page.evaluate<string[]>(
      `Array.from(document.fonts).filter((f) => f.family.startsWith('OP Strip') && f.status === 'loaded').map((f) => f.family)`,
    );
    expect(new Set(loaded)).toEqual(new Set(Object.values(STRIP_FACES)));
  });

  it.each([
    ['left to right', null],
    ['right to left', 'ar'],
  ])('runs by itself and follows the mouse %s', async (_direction, locale) => {
    const home = suite.desktop.home();
    const running = await suite.launch(home);
    await suite.page.waitForText('Find your people.');
    if (locale) {
      // Picking Arabic reloads the page into right-to-left.
      const since = suite.controller.events.length;
      await suite.page.evaluate(`document.querySelector('button[aria-label="العربية"]').click()`);
      await suite.controller.waitForType('script', undefined, since);
      await suite.page.waitForText('اعثر على ناسك.');
      expect(await suite.page.evaluate('document.documentElement.dir')).toBe('rtl');
    }
    // It moves by itself: rightwards right to left, where the second copy stands on the left.
    const first = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 800));
    const later = await trackX();
    if (locale) expect(later).toBeGreaterThan(first);
    else expect(later).toBeLessThan(first);

    // Held and dragged, the row follows the pointer (away from the strip's wrap point).
    const y = await suite.page.evaluate<number>(
      `(() => { const r = document.querySelector('[aria-current="true"]').getBoundingClientRect(); return Math.round(r.y + r.height / 2); })()`,
    );
    const dx = locale ? 120 : -120;
    const moveBy = await press(running.window, y);
    const held = await trackX();
    await moveBy(dx);
    // The last moves may still be on their way to the page.
    await expect.poll(async () => Math.abs((await trackX()) - held - dx)).toBeLessThan(30);
    await suite.desktop.tool('xdotool', ['mouseup', '1']);
    // A drag is no press: the screen and its direction stay.
    await suite.page.waitForText(locale ? 'اعثر على ناسك.' : 'Find your people.');
    expect(await suite.page.evaluate('document.documentElement.dir === "rtl"')).toBe(locale !== null);
    // Off the strip: a mouse resting on it would stop the next window's strip.
    await suite.desktop.tool('xdotool', ['mousemove', '--window', running.window, '600', String(y + 300)]);
  });
});

/** The language names the strip shows now, each with whether the product's name under it is hidden. */
const shownNames = (): Promise<Array<{ name: string; over: boolean }>> =>
  suite.page.evaluate(`(() => {
    const track = document.querySelector('[aria-current="true"]').parentElement.parentElement;
    return Array.from(track.querySelectorAll('[lang] > [aria-hidden="true"]'))
      .filter((label) => getComputedStyle(label).display !== 'none')
      .map((label) => ({ name: label.textContent, over: getComputedStyle(label.previousElementSibling).visibility === 'hidden' }));
  })()`);

describe('the language strip under the keyboard and the mouse', () => {
  it('names the language the keyboard or the resting mouse is on, stands still under the mouse, and a click picks that language', async () => {
    const { desktop, page } = suite;
    const running = await suite.launch(desktop.home());
    await page.waitForText('Find your people.');
    const { height } = await desktop.size(running.window);
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, '600', String(height - 20)]);
    expect(await shownNames()).toEqual([]);

    // The keyboard brings German into view and names it.
    await desktop.tool('xdotool', ['windowfocus', '--sync', running.window]);
    for (let i = 0; i < 40 && (await page.evaluate<string>('document.activeElement.lang')) !== 'de'; i += 1) {
      await desktop.tool('xdotool', ['key', 'Tab']);
    }
    await expect.poll(shownNames).toEqual([{ name: 'Deutsch', over: true }]);
    await page.evaluate('document.activeElement.blur()');
    await expect.poll(shownNames).toEqual([]);

    // The mouse on German names it too, and the strip stops under it.
    const [x, y] = await page.evaluate<[number, number]>(`(() => {
      const inside = Array.from(document.querySelectorAll('button[lang="de"]'))
        .map((e) => e.getBoundingClientRect())
        .find((r) => r.left >= 0 && r.right <= innerWidth);
      return [Math.round(inside.x + inside.width / 2), Math.round(inside.y + inside.height / 2)];
    })()`);
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(x), String(y)]);
    await expect.poll(shownNames).toEqual([{ name: 'Deutsch', over: true }]);
    const resting = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(await trackX()).toBe(resting);

    // The entry under the pointer is the one pressed.
    await desktop.tool('xdotool', ['click', '1']);
    await page.waitForText('Finde deine Leute.');
    expect(await page.evaluate('document.querySelector(\'[aria-current="true"]\').lang')).toBe('de');

    // Off the strip, it runs again.
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(x), String(height - 20)]);
    const left = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(await trackX()).toBeLessThan(left);
  });
});

describe('a throw of the language strip with the mouse', () => {
  it('leaves the row where the mouse let it go on the strip, and lets it ease back to its pace once the mouse leaves, not fly off then', async () => {
    const { desktop, page } = suite;
    const running = await suite.launch(desktop.home());
    await page.waitForText('Find your people.');
    const { height } = await desktop.size(running.window);
    const y = await page.evaluate<number>(
      `(() => { const r = document.querySelector('[aria-current="true"]').getBoundingClientRect(); return Math.round(r.y + r.height / 2); })()`,
    );
    // Thrown: pressed, moved fast and let go at once, on the strip.
    const move = (x: number, at = y) => desktop.tool('xdotool', ['mousemove', '--window', running.window, String(x), String(at)]);
    await page.evaluate(
      `window.addEventListener('pointerup', () => document.documentElement.setAttribute('data-released', ''), { capture: true, once: true })`,
    );
    await move(700);
    await desktop.tool('xdotool', ['mousedown', '1']);
    for (let step = 1; step <= 6; step += 1) await move(700 - step * 60);
    await desktop.tool('xdotool', ['mouseup', '1']);
    // The last moves and the release may still be on their way to the page; every move came
    // before the release.
    await expect.poll(() => page.evaluate<boolean>(`document.documentElement.hasAttribute('data-released')`)).toBe(true);
    const letGo = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await trackX()).toBe(letGo);

    // Off the strip it starts again from standing, at its own pace (a throw would be hundreds of pixels).
    await move(600, height - 20);
    const left = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(left - (await trackX())).toBeGreaterThanOrEqual(0);
    expect(left - (await trackX())).toBeLessThan(40);
  });
});

describe('a press on the language strip let go elsewhere', () => {
  it('lets the strip run on once the mouse is let go below it', async () => {
    const { desktop, page } = suite;
    const running = await suite.launch(desktop.home());
    await page.waitForText('Find your people.');
    const y = await page.evaluate<number>(
      `(() => { const r = document.querySelector('[aria-current="true"]').getBoundingClientRect(); return Math.round(r.y + r.height / 2); })()`,
    );
    // Pressed on the strip, then taken straight down off it: no drag, and no press of an entry.
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, '600', String(y)]);
    await desktop.tool('xdotool', ['mousedown', '1']);
    for (const dy of [10, 30, 60, 120]) await desktop.tool('xdotool', ['mousemove', '--window', running.window, '600', String(y + dy)]);
    await desktop.tool('xdotool', ['mouseup', '1']);
    const letGo = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(await trackX()).toBeLessThan(letGo);
    await page.waitForText('Find your people.');
  });
});

describe('the language strip between its steps', () => {
  it('cruises a pixel at a time without asking for animation frames, stands still while the window is in the tray and runs on once it is back', async () => {
    const { controller, desktop, page } = suite;
    const home = desktop.home();
    const running = await suite.launch(home);
    await page.waitForText('Find your people.');
    // The entrance is over after its 620 ms.
    await new Promise((resolve) => setTimeout(resolve, 1000));
    // From now on: every frame the page asks for, and every position the track is drawn at.
    await page.evaluate(`(() => {
      const track = document.querySelector('[aria-current="true"]').parentElement.parentElement;
      const request = window.requestAnimationFrame.bind(window);
      window.__strip = { frames: 0, moves: [] };
      window.requestAnimationFrame = (callback) => {
        window.__strip.frames += 1;
        return request(callback);
      };
      new MutationObserver(() => window.__strip.moves.push(new DOMMatrix(track.style.transform).m41)).observe(track, { attributes: true, attributeFilter: ['style'] });
    })()`);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const shown = await page.evaluate<{ frames: number; moves: number[] }>('window.__strip');
    // It moves on by itself, one whole pixel each time, ...
    expect(shown.moves.length).toBeGreaterThan(20);
    const steps = shown.moves.slice(1).map((x, i) => x - shown.moves[i]!);
    expect(new Set(steps)).toEqual(new Set([-1]));
    // ... and asks for no frame between: each would repaint the window for a strip drawn where
    // it was, and any frame asked for keeps the engine's frame clock running at the display's rate.
    expect(shown.frames).toBeLessThanOrEqual(2);

    // Hidden in the tray it does nothing at all.
    await desktop.requestClose(running.window);
    await desktop.waitForMapState(running.window, 'IsUnMapped');
    await controller.waitFor((e) => e.type === 'visibility' && e.state === 'hidden', 'the page turning hidden');
    await page.evaluate('(() => { window.__strip.frames = 0; window.__strip.moves = []; })()');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    expect(await page.evaluate<number>('window.__strip.moves.length')).toBe(0);

    // Brought back by a second launch, it runs on.
    expect((await handOver(desktop, home, [], BINARIES.webClient)).exit.code).toBe(0);
    await controller.waitFor((e) => e.type === 'visibility' && e.state === 'visible', 'the page turning visible');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    expect(await page.evaluate<number>('window.__strip.moves.length')).toBeGreaterThan(5);
  });
});

/** The names of the threads of the web processes that a shell started; none while it has none. */
function webProcessThreads(shellPid: number): string[] | null {
  const web = descendantProcesses(shellPid).filter((p) => p.name.startsWith('WebKitWebProces'));
  if (web.length === 0) return null;
  return web.flatMap(({ pid }) =>
    readdirSync(`/proc/${pid}/task`).map((task) => {
      try {
        return readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
      } catch {
        return ''; // the thread ended meanwhile
      }
    }),
  );
}

/** The engine's compositor threads and the software GL rasteriser's: the processor time the welcome screen used to burn. */
const COMPOSITING_THREADS = /Compositor|llvmpipe|SkiaGPU/;

describe('the welcome screen on a computer without a GPU', () => {
  it('keeps its strip running without GL compositing in the web process', async () => {
    // Told to composite, the engine does so in software GL: what the threads look like then.
    const told = { ...suite.desktop.home(), OP_HARDWARE_ACCELERATION: 'always' };
    const composited = await suite.launch(told);
    await suite.page.waitForText('Find your people.');
    await waitUntil(
      () => webProcessThreads(composited.shell.child.pid!)?.some((name) => COMPOSITING_THREADS.test(name)) || undefined,
      'compositing threads in the web process',
    );
    await suite.desktop.endShells();

    // As a member runs it: no choice of theirs, and Mesa in software as on a machine without a GPU driver.
    const home = { ...suite.desktop.home(), OP_HARDWARE_ACCELERATION: undefined, LIBGL_ALWAYS_SOFTWARE: '1' };
    const running = await suite.launch(home);
    await suite.page.waitForText('Find your people.');
    const first = await trackX();
    await new Promise((resolve) => setTimeout(resolve, 800));
    expect(await trackX()).toBeLessThan(first);
    // The strip has been drawing frames all that while.
    const threads = webProcessThreads(running.shell.child.pid!);
    expect(threads).not.toBeNull();
    expect(threads?.filter((name) => COMPOSITING_THREADS.test(name))).toEqual([]);
  });
});
