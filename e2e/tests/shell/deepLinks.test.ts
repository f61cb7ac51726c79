// Links of the orvantancepellit:// scheme reaching the page of the real shell:
// handed over by a second launch, kept while the first page loads, given to the
// first launch, and the scheme's registration for the desktop.
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { PageEvent } from '../../support/shellController.js';
import { BINARIES, IDENTIFIER, sleep, type Home } from '../../support/shellDesktop.js';
import { useShellSuite } from '../../support/shellSuite.ts';
import { handOver as handOverTo, startShell, trayQuit, type RunningShell } from '../../support/shellTray.js';

// Some tests leave their shell running for the next ones: each group ends its own shells.
const suite = useShellSuite('keyring', { keepShells: true });

/** A second launch with these arguments; resolves once it has exited 0. */
async function handOver(home: Home, ...args: string[]): Promise<void> {
  expect(await handOverTo(suite.desktop, home, args)).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
}

function links(): unknown[] {
  return suite.controller.eventsOf('deep-link').map((event) => event.detail);
}

/** The page's op-deep-link event for this link, once it has arrived. */
function linkEvent(link: string): Promise<PageEvent> {
  return suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === link, `the link ${link}`);
}

describe('a link handed over to the running shell', () => {
  let home: Home;
  let running: RunningShell;

  beforeAll(async () => {
    home = suite.desktop.home();
  });

  async function ensureRunning(): Promise<RunningShell> {
    if (!running || running.shell.exit()) running = await startShell(suite.desktop, suite.controller, home);
    return running;
  }

  // These tests share one shell, each handing over while its page is loaded.
  afterAll(() => suite.desktop.endShells());

  // The page gets the link as the URL Standard serialises it.
  it.each([
    ['a plain invitation', 'orvantancepellit://join/Vt3kQ9zPaBc1xYw2mN0rS', 'orvantancepellit://join/Vt3kQ9zPaBc1xYw2mN0rS'],
    ['a quotation mark and a backslash', 'orvantancepellit://join/a"b\\c', 'orvantancepellit://join/a%22b\\c'],
    ['non-ASCII text and a space', 'orvantancepellit://join/tök én', 'orvantancepellit://join/t%C3%B6k%20%C3%A9n'],
    ['an upper-case scheme', 'ORVANTANCEPELLIT://join/Token', 'orvantancepellit://join/Token'],
    ['a link of 100,000 characters', `orvantancepellit://join/${'x'.repeat(100_000)}`, `orvantancepellit://join/${'x'.repeat(100_000)}`],
    ['a vertical bar', 'orvantancepellit://join/ab|cd', 'orvantancepellit://join/ab|cd'],
  ])('reaches the page as op-deep-link: %s', async (_, link, expected) => {
    const shell = await ensureRunning();
    await suite.desktop.requestClose(shell.window);
    await suite.desktop.waitForMapState(shell.window, 'IsUnMapped');
    suite.controller.events.length = 0;

    await handOver(home, link);
    const event = await linkEvent(expected);
    expect(event).toMatchObject({ detail: expected, bubbles: false, cancelable: false, page: shell.page });
    expect(suite.controller.eventsOf('deep-link')).toHaveLength(1);
    await suite.desktop.waitForMapState(shell.window, 'IsViewable');
  });

  it('reaches the page whole when the second launch runs in a folder whose path holds |', async () => {
    const shell = await ensureRunning();
    // Every field of the hand-over: the folder, the program and the link.
    const folder = join(home.HOME, 'a|b|orvantancepellit:');
    mkdirSync(folder, { recursive: true });
    suite.controller.events.length = 0;
    const link = 'orvantancepellit://join/from|a|folder';
    expect(await handOverTo(suite.desktop, home, [link], BINARIES.testPage, folder)).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
    expect((await linkEvent(link)).page).toBe(shell.page);
    expect(links()).toEqual([link]);
  });

  /** Hands `args` over and checks that the window comes forward and nothing reaches the page. */
  async function broughtForwardWithoutALink(args: string[]): Promise<{ code: number | null; stderr: string }> {
    const shell = await ensureRunning();
    await suite.desktop.requestClose(shell.window);
    await suite.desktop.waitForMapState(shell.window, 'IsUnMapped');
    suite.controller.events.length = 0;

    const { exit, stderr } = await handOverTo(suite.desktop, home, args);
    await suite.desktop.waitForMapState(shell.window, 'IsViewable');
    // A link handed over afterwards is dispatched behind anything the first one caused.
    await handOver(home, 'orvantancepellit://join/sentinel');
    await linkEvent('orvantancepellit://join/sentinel');
    expect(links()).toEqual(['orvantancepellit://join/sentinel']);
    expect(suite.controller.eventsOf('script')).toHaveLength(0);
    return { code: exit.code, stderr };
  }

  it('brings the window forward for a launch without arguments, and that launch ends well', async () => {
    expect(await broughtForwardWithoutALink([])).toEqual({ code: 0, stderr: '' });
  });

  it.each([
    ['a file path', ['/home/someone/notes.txt']],
    ['a link of another scheme', ['https://example.com/join/abc']],
    ['two arguments', ['orvantancepellit://join/one', 'orvantancepellit://join/two']],
  ])('dispatches nothing for %s, brings the window forward, and the launch says it was not taken', async (_, args) => {
    expect(await broughtForwardWithoutALink(args)).toEqual({
      code: 101,
      stderr:
        'error while running the Orvantance Pellit desktop shell: single-instance: ' +
        'the running instance was brought forward but took no link from the arguments\n',
    });
  });
});

describe('links before the first page has loaded', () => {
  afterEach(() => suite.desktop.endShells());

  it('dispatches only the newest of two links, once the page has loaded', async () => {
    const home = suite.desktop.home();
    suite.controller.holdImageMs = 60_000; // keeps the first load open until released
    suite.desktop.launch(BINARIES.testPage, [], home);
    await suite.controller.waitForType('script');

    await handOver(home, 'orvantancepellit://join/first');
    await handOver(home, 'orvantancepellit://join/second');
    expect(suite.controller.eventsOf('load')).toHaveLength(0);
    expect(links()).toEqual([]);

    suite.controller.releaseImages();
    const event = await linkEvent('orvantancepellit://join/second');
    const load = await suite.controller.waitForType('load');
    expect(event.page).toBe(load.page);
    await sleep(300);
    expect(links()).toEqual(['orvantancepellit://join/second']);
  });

  it('gives the link of the first launch to its page after the load', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home(), ['orvantancepellit://join/at-start']);
    expect((await linkEvent('orvantancepellit://join/at-start')).page).toBe(running.page);
    await sleep(300);
    expect(links()).toEqual(['orvantancepellit://join/at-start']);
  });

  it.each([
    ['a file path', ['./readme.txt']],
    ['two links', ['orvantancepellit://join/one', 'orvantancepellit://join/two']],
  ])('ignores %s given to the first launch', async (_, args) => {
    await startShell(suite.desktop, suite.controller, suite.desktop.home(), args);
    await sleep(500);
    expect(links()).toEqual([]);
  });
});

describe('registration with the desktop', () => {
  afterEach(() => suite.desktop.endShells());

  const entryPath = (home: Home) => join(home.XDG_DATA_HOME, 'applications', `${IDENTIFIER}.desktop`);
  const execLine = (home: Home) => /^Exec=(.*)$/m.exec(readFileSync(entryPath(home), 'utf8'))?.[1];

  it('writes the desktop entry and the default handler, and re-points them when the program moves', async () => {
    const home = suite.desktop.home();
    const first = await startShell(suite.desktop, suite.controller, home);
    const entry = readFileSync(entryPath(home), 'utf8');
    expect(entry).toMatch(/^MimeType=x-scheme-handler\/orvantancepellit;$/m);
    // The entry names the product's icon, installed in the user's icon theme.
    expect(entry).toMatch(new RegExp(`^Icon=${IDENTIFIER.replaceAll('.', '\\.')}$`, 'm'));
    const icon = readFileSync(join(home.XDG_DATA_HOME, 'icons', 'hicolor', '32x32', 'apps', `${IDENTIFIER}.png`));
    expect(icon.subarray(0, 8)).toEqual(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]));
    expect([icon.readUInt32BE(16), icon.readUInt32BE(20)]).toEqual([32, 32]);
    expect(execLine(home)).toBe(`"${BINARIES.testPage}" %u`);
    expect(readFileSync(join(home.XDG_CONFIG_HOME, 'mimeapps.list'), 'utf8')).toMatch(
      new RegExp(`^x-scheme-handler/orvantancepellit=${IDENTIFIER.replaceAll('.', '\\.')}\\.desktop;?$`, 'm'),
    );
    expect(await trayQuit(suite.desktop, first)).toEqual({ code: 0, signal: null });

    const folder = join(home.HOME, 'moved here');
    mkdirSync(folder);
    const moved = join(folder, 'op-shell-test-page');
    copyFileSync(BINARIES.testPage, moved);
    suite.controller.reset();
    const running = await startShell(suite.desktop, suite.controller, home, [], moved);
    expect(execLine(home)).toBe(`"${moved}" %u`);

    // The desktop's own opener finds the handler and starts it with the link,
    // which hands the link over to the running shell.
    expect(await suite.desktop.tool('gio', ['mime', 'x-scheme-handler/orvantancepellit'], home)).toContain(`${IDENTIFIER}.desktop`);
    await suite.desktop.tool('gio', ['open', 'orvantancepellit://join/opened'], home);
    expect((await linkEvent('orvantancepellit://join/opened')).page).toBe(running.page);
    expect(running.shell.exit()).toBeNull();
  });
});
