// What the real shell's window may show: only pages of its own origin. Every
// way a page can send the window elsewhere is tried, and after each a link is
// handed over: it must reach the application's own page, which is still there.
import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { OutsideServer } from '../../support/outsideServer.js';
import { CONTROLLER_ORIGIN, ShellController, type PageEvent } from '../../support/shellController.js';
import { descendantProcesses, Desktop, sleep, waitUntil, type Home } from '../../support/shellDesktop.js';
import { handOver, startShell, type RunningShell } from '../../support/shellTray.js';

let desktop: Desktop;
let controller: ShellController;
let outside: OutsideServer;
let home: Home;
let opened: () => string[];
let running: RunningShell;

beforeAll(async () => {
  desktop = await Desktop.start();
  controller = await ShellController.start();
  outside = await OutsideServer.start();
  home = desktop.home();
  opened = desktop.browserRecorder(home);
  running = await startShell(desktop, controller, home);
});

afterAll(async () => {
  await outside?.close();
  await controller?.close();
  await desktop?.stop();
});

const json = JSON.stringify;

/** Runs `body` in the application's page; the page is expected to stay. */
async function inPage(body: string): Promise<void> {
  expect(await controller.evaluate(`(() => { ${body}; return true; })()`, running.page)).toBe(true);
}

/** Starts a navigation in the application's page once the page has answered (a navigation cancels the answer). */
async function navigateInPage(body: string): Promise<void> {
  await inPage(`window.__e2e.afterAnswer(() => { ${body}; })`);
}

/** The member's click in the middle of the window. */
async function click(): Promise<void> {
  await desktop.tool('xdotool', ['mousemove', '--window', running.window, '300', '300', 'click', '1']);
}

async function linkReachesTheOwnPage(link: string): Promise<void> {
  expect(await handOver(desktop, home, [link])).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
  const event = await controller.waitFor(
    (e: PageEvent) => e.type === 'deep-link' && e.detail === link,
    `the link ${link} in the application's page`,
  );
  expect(event.page).toBe(running.page);
  expect(await controller.evaluate('location.href', running.page)).toBe('app://localhost/index.html');
}

describe('a navigation away from the application', () => {
  interface Attempt {
    /** Run in the application's page. */
    script: () => string;
    /** What follows, from outside the page. */
    then?: () => Promise<void>;
    /** The address the default browser gets; none: refused. */
    browserGets: () => string | null;
  }
  /** An element of the application's page that covers the window, for the member's click. */
  const covering = (tag: 'a' | 'button', setup: string) =>
    `const e = document.createElement('${tag}'); e.id = 'navigator'; e.textContent = 'go';` +
    " e.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;display:block';" +
    ` ${setup}; document.body.append(e)`;
  const pressedLink = (href: string) => covering('a', `e.href = ${json(href)}`);
  /** A frame of the listed origin that covers the window with a link to `to` for `target`. */
  const framedLink = (to: string, target: string) =>
    `const f = document.createElement('iframe'); f.id = 'navigator';` +
    ` f.src = ${json(`${CONTROLLER_ORIGIN}/navigate-top.html?target=${target}&to=${encodeURIComponent(to)}`)};` +
    " f.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;border:0'; document.body.append(f)";
  /** Clicks once the framed link to `to` is shown. */
  const clickOnceShown = (address: () => string) => async () => {
    const to = address();
    await controller.waitFor((e) => e.type === 'navigator' && String(e.href).includes(encodeURIComponent(to)), `the framed link to ${to}`);
    await click();
  };
  const formPost = (submit: string) =>
    `const f = document.createElement('form'); f.method = 'post'; f.action = ${json(outside.url('/posted'))};` +
    ` const i = document.createElement('input'); i.name = 'secret'; i.value = 'kept in the window'; f.append(i);` +
    ` document.body.append(f); ${submit}`;
  const cases: Array<[string, Attempt]> = [
    // Only the member's press sends an address to the browser: a page (or a frame) that
    // navigates on its own would open pages outside without anybody asking.
    ['a script assignment', { script: () => `location.href = ${json(outside.url('/assigned.html'))}`, browserGets: () => null }],
    [
      'a link the page clicks itself',
      {
        script: () => `const a = document.createElement('a'); a.href = ${json(outside.url('/clicked.html'))}; document.body.append(a); a.click()`,
        browserGets: () => null,
      },
    ],
    ["a link the member presses", { script: () => pressedLink(outside.url('/pressed.html')), then: () => click(), browserGets: () => outside.url('/pressed.html') }],
    [
      "a script assignment on the member's press",
      {
        script: () => covering('button', `e.onclick = () => { location.href = ${json(outside.url('/on-press.html'))}; }`),
        then: () => click(),
        browserGets: () => outside.url('/on-press.html'),
      },
    ],
    ['a form post', { script: () => formPost('f.submit()'), browserGets: () => null }],
    [
      "a form post on the member's press",
      { script: () => formPost("f.id = 'navigator'; const b = document.createElement('button'); b.textContent = 'send'; b.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%'; f.append(b)"), then: () => click(), browserGets: () => null },
    ],
    [
      'a redirect from an outside server to another outside page',
      {
        script: () => `location.href = ${json(`${CONTROLLER_ORIGIN}/redirect?to=${encodeURIComponent(outside.url('/redirected.html'))}`)}`,
        browserGets: () => null,
      },
    ],
    [
      "a redirect to another outside page on the member's press",
      {
        script: () => pressedLink(`${CONTROLLER_ORIGIN}/redirect?to=${encodeURIComponent(outside.url('/redirected-pressed.html'))}`),
        then: () => click(),
        browserGets: () => outside.url('/redirected-pressed.html'),
      },
    ],
    [
      'a top-window navigation started by a framed page',
      // The frame covers the window; the member clicks its link.
      { script: () => framedLink(outside.url('/top.html'), '_top'), then: clickOnceShown(() => outside.url('/top.html')), browserGets: () => outside.url('/top.html') },
    ],
    [
      "a framed page's link to a new window that the member presses",
      { script: () => framedLink(outside.url('/from-frame.html'), '_blank'), then: clickOnceShown(() => outside.url('/from-frame.html')), browserGets: () => outside.url('/from-frame.html') },
    ],
    [
      'an address on an origin the window may show in frames',
      { script: () => `location.href = ${json(`${CONTROLLER_ORIGIN}/outside.html`)}`, browserGets: () => null },
    ],
    [
      "an address on an origin the window may show in frames, on the member's press",
      { script: () => pressedLink(`${CONTROLLER_ORIGIN}/outside.html?pressed`), then: () => click(), browserGets: () => `${CONTROLLER_ORIGIN}/outside.html?pressed` },
    ],
    [
      'a new window',
      {
        // As the client's outside links do it, on the member's click (the view blocks pop-ups otherwise).
        script: () => covering('button', `e.onclick = () => window.open(${json(outside.url('/opened.html'))}, '_blank', 'noopener')`),
        then: () => click(),
        browserGets: () => outside.url('/opened.html'),
      },
    ],
    ['an address of another scheme', { script: () => "location.href = 'file:///etc/hostname'", browserGets: () => null }],
    [
      // Own blob addresses may only be saved (a download), never become the window's page.
      'a page made from a blob of the own origin',
      { script: () => "location.href = URL.createObjectURL(new Blob(['<p>from a blob</p>'], { type: 'text/html' }))", browserGets: () => null },
    ],
  ];

  it.each(cases)('%s leaves the page in place and the next link reaches it', async (name, attempt) => {
    const before = opened().length;
    await navigateInPage(attempt.script());
    await attempt.then?.();
    const expected = attempt.browserGets();
    if (expected) {
      await waitUntil(() => opened().slice(before).includes(expected), `the default browser to get ${expected}`);
    }
    // Time for a load that slipped through to become the window's document.
    await sleep(1_000);
    if (!expected) expect(opened().slice(before)).toEqual([]);

    await linkReachesTheOwnPage(`orvantancepellit://join/after-${name.replaceAll(' ', '-')}`);
    expect(controller.eventsOf('outside-page')).toEqual([]);
    expect(controller.eventsOf('outside-link')).toEqual([]);
    // Decided before the request left: the outside server never heard from the window.
    expect(outside.requests).toEqual([]);
    await inPage("document.getElementById('navigator')?.remove()");
  });
});

describe('a page of a listed origin that frames pages of another origin', () => {
  it('sends none of them to the default browser and says so once', async () => {
    const before = opened().length;
    const count = 40;
    const phish = outside.url('/login');
    await inPage(
      `const f = document.createElement('iframe'); f.id = 'navigator';` +
        ` f.src = ${json(`${CONTROLLER_ORIGIN}/framer.html?count=${count}&to=${encodeURIComponent(phish)}`)}; document.body.append(f)`,
    );
    expect((await controller.waitForType('framer')).count).toBe(count);
    const refusal = `refused to open an address of ${outside.origin} in the browser: it did not come from the member's press`;
    const said = () => running.shell.stderr().split('\n').filter((line) => line === refusal).length;
    await waitUntil(() => said() > 0 || opened().length > before, 'the refusal (or an address in the browser)');
    // Time for the rest of the frames' navigations to be decided.
    await sleep(1_000);
    expect(opened().slice(before)).toEqual([]);
    expect(said()).toBe(1);
    expect(outside.requests).toEqual([]);
    await inPage("document.getElementById('navigator')?.remove()");
    await linkReachesTheOwnPage('orvantancepellit://join/after-the-framer');
  });
});

describe('the allocator setting of the web view', () => {
  function tunablesOf(pid: number): string | null {
    const env = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
    return env.find((line) => line.startsWith('GLIBC_TUNABLES='))?.slice('GLIBC_TUNABLES='.length) ?? null;
  }

  it('reaches the web process, and the browser opened for an outside page starts without it', async () => {
    const web = descendantProcesses(running.shell.child.pid!).filter((p) => p.name.startsWith('WebKitWebProces'));
    expect(web.length).toBeGreaterThan(0);
    for (const p of web) expect(tunablesOf(p.pid)).toBe('glibc.malloc.mmap_threshold=131072');

    const address = outside.url('/allocator.html');
    await navigateInPage(
      `const a = document.createElement('a'); a.id = 'navigator'; a.href = ${json(address)};` +
        " a.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:100%;display:block'; document.body.append(a)",
    );
    await click();
    await waitUntil(() => opened().includes(address), `the default browser to get ${address}`);
    await inPage("document.getElementById('navigator')?.remove()");
    const log = join(home.HOME, 'browser-tunables.txt');
    expect(existsSync(log)).toBe(true);
    // Every browser start of this file: none took the shell's setting along.
    expect(new Set(readFileSync(log, 'utf8').split('\n').filter(Boolean))).toEqual(new Set(['unset']));
  });
});

describe('files the pages save', () => {
  /** The files of this name's stem in the folder downloads go to (the home folder here: no download folder is set up). */
  function saved(stem: string): Record<string, string> {
    const names = readdirSync(home.HOME).filter((name) => name.startsWith(stem));
    return Object.fromEntries(names.sort().map((name) => [name, readFileSync(join(home.HOME, name), 'utf8')]));
  }

  /** Has the page save a file of this name and content, as the client saves a record's document. */
  function saveInPage(name: string, content: string): Promise<void> {
    return navigateInPage(
      `const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob([${json(content)}], { type: 'text/html' }));` +
        ` a.download = ${json(name)}; document.body.append(a); a.click(); a.remove()`,
    );
  }

  it('keeps two files of one name side by side, the second numbered, and the next link reaches the page', async () => {
    await saveInPage('Night Owls.html', '<p>the first conversation</p>');
    await waitUntil(() => Object.keys(saved('Night Owls')).length === 1, 'the first file');
    await saveInPage('Night Owls.html', '<p>the second conversation</p>');
    await waitUntil(() => Object.keys(saved('Night Owls')).length === 2 || undefined, () => `two files, not ${json(Object.keys(saved('Night Owls')))}`);
    expect(saved('Night Owls')).toEqual({
      'Night Owls (1).html': '<p>the second conversation</p>',
      'Night Owls.html': '<p>the first conversation</p>',
    });
    await linkReachesTheOwnPage('orvantancepellit://join/after-two-files');
  });

  it('saves a file whose name the file system would refuse under a name shortened to fit', async () => {
    // A record's title of 100 letters in Japanese: 300 bytes, where a file name may have 255.
    const title = '会'.repeat(100);
    await saveInPage(`${title}.html`, '<p>a long title</p>');
    const shortened = `${'会'.repeat(83)}.html`;
    await waitUntil(() => saved('会')[shortened], () => `the file ${shortened}, not ${json(Object.keys(saved('会')))}`);
    expect(Buffer.byteLength(shortened)).toBeLessThanOrEqual(255);
  });

  it('makes the desktop\'s download folder when it is missing, and saves into it', async () => {
    // A desktop that names a download folder the member has since deleted.
    const other = desktop.home();
    writeFileSync(join(other.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const second = await startShell(desktop, controller, other);
    try {
      await controller.evaluate(
        `(() => { window.__e2e.afterAnswer(() => { const a = document.createElement('a'); a.href = URL.createObjectURL(new Blob(['<p>kept</p>'], { type: 'text/html' }));` +
          " a.download = 'Night Owls.html'; document.body.append(a); a.click(); a.remove(); }); return true; })()",
        second.page,
      );
      const file = join(other.HOME, 'Downloads', 'Night Owls.html');
      await waitUntil(() => existsSync(file), `the file ${file}`);
      expect(readFileSync(file, 'utf8')).toBe('<p>kept</p>');
    } finally {
      await desktop.end(second.shell);
    }
  });

  /** The height of the menu the window opens on a right click at x, y (a popup window of its own on the display). */
  async function menuHeightAt(x: number, y: number): Promise<number> {
    const windows = async () =>
      [...(await desktop.tool('xwininfo', ['-root', '-children'])).matchAll(/^\s+(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s/gm)].map((m) => ({
        id: m[1]!,
        height: Number(m[3]),
      }));
    const viewable = async (id: string) => (await desktop.mapState(id).catch(() => 'gone')) === 'IsViewable';
    const before = new Set((await windows()).filter((w) => w.height > 20).map((w) => w.id));
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(x), String(y), 'click', '3']);
    const menu = await waitUntil(async () => {
      for (const w of await windows()) if (!before.has(w.id) && w.height > 20 && (await viewable(w.id))) return w;
      return undefined;
    }, 'the menu of the right click');
    await desktop.tool('xdotool', ['key', 'Escape']);
    await waitUntil(async () => !(await viewable(menu.id)) || undefined, 'the menu to close');
    return menu.height;
  }

  it('offers in the window\'s menu to save a picture of the own pages, not one the window would not save', async () => {
    // One picture twice: from a blob address of the own page, and from another origin.
    expect(
      await controller.evaluate(
        `(async () => { const gif = ${json(`${CONTROLLER_ORIGIN}/hold.gif`)}; const own = URL.createObjectURL(await (await fetch(gif)).blob());` +
          " const box = document.createElement('div'); box.id = 'navigator'; document.body.append(box);" +
          " for (const [src, top] of [[own, 100], [gif, 300]]) { const i = new Image(); i.src = src; i.style.cssText = `position:fixed;left:500px;top:${top}px;width:64px;height:64px`; box.append(i); await i.decode(); }" +
          ' return true; })()',
        running.page,
      ),
    ).toBe(true);
    const own = await menuHeightAt(530, 130);
    const outside = await menuHeightAt(530, 330);
    // One entry fewer: the one that would save the file.
    expect(outside).toBeLessThan(own);
    await inPage("document.getElementById('navigator')?.remove()");
    await linkReachesTheOwnPage('orvantancepellit://join/after-the-menu');
  });

  it('saves nothing that a framed page of another origin answers as an attachment', async () => {
    const file = `${CONTROLLER_ORIGIN}/attachment?name=${encodeURIComponent('framed-file.txt')}&body=written-from-a-frame`;
    await inPage(`const f = document.createElement('iframe'); f.id = 'navigator'; f.src = ${json(file)}; document.body.append(f)`);
    // Saved by now, were it to be: the own page's file, asked for after it, is already there.
    await saveInPage('after-the-frame.html', '<p>own</p>');
    await waitUntil(() => Object.keys(saved('after-the-frame')).length === 1, 'the own page\'s file');
    await sleep(500);
    expect(saved('framed-file')).toEqual({});
    await inPage("document.getElementById('navigator')?.remove()");
    await linkReachesTheOwnPage('orvantancepellit://join/after-a-framed-attachment');
  });
});

describe('a navigation within the application', () => {
  it('loads the page of its own origin, and links reach the new page', async () => {
    const since = controller.events.length;
    await navigateInPage("location.href = 'app://localhost/index.html?again'");
    const load = await controller.waitFor((e) => e.type === 'load' && e.href === 'app://localhost/index.html?again', 'the new page', 20_000, since);
    expect(load.page).not.toBe(running.page);
    const link = 'orvantancepellit://join/after-own-navigation';
    expect((await handOver(desktop, home, [link])).exit).toEqual({ code: 0, signal: null });
    expect((await controller.waitFor((e) => e.type === 'deep-link' && e.detail === link, 'the link')).page).toBe(load.page);
  });
});
