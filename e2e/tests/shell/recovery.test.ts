// The real shell's window after its page is lost: the web process ends (killed as the
// out-of-memory killer would, or ended by the engine), or a main-frame load fails or ends
// off the application's origin. The window comes back to the application's start page, and
// a link handed over meanwhile reaches that page; a page that keeps dying gives a plain
// message with a way to quit instead of a loop.
import { mkdirSync, readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { CONTROLLER_ORIGIN, type PageEvent } from '../../support/shellController.js';
import { descendantProcesses, REPO_ROOT, sleep, waitUntil, type Home } from '../../support/shellDesktop.js';
import { timeoutError } from '../../support/scene.ts';
import { useShellSuite } from '../../support/shellSuite.ts';
import { handOver, startShell, type RunningShell } from '../../support/shellTray.js';

const suite = useShellSuite();
const json = JSON.stringify;

/** The web processes started under the shell. */
function webProcesses(shellPid: number): number[] {
  return descendantProcesses(shellPid)
    .filter((p) => p.name.startsWith('WebKitWebProces'))
    .map((p) => p.pid);
}

function killWebProcesses(shellPid: number): number[] {
  const pids = webProcesses(shellPid);
  expect(pids.length).toBeGreaterThan(0);
  for (const pid of pids) process.kill(pid, 'SIGKILL');
  return pids;
}

/** The shell's own children that are web processes, read as quickly as /proc allows. */
function childWebProcesses(shellPid: number): number[] {
  const found: number[] = [];
  let tasks: string[] = [];
  try {
    tasks = readdirSync(`/proc/${shellPid}/task`);
  } catch {
    return found;
  }
  for (const task of tasks) {
    let children: string[] = [];
    try {
      children = readFileSync(`/proc/${shellPid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean);
    } catch {
      continue; // the thread ended meanwhile
    }
    for (const child of children) {
      try {
        if (readFileSync(`/proc/${child}/comm`, 'utf8').startsWith('WebKitWebProces')) found.push(Number(child));
      } catch {
        // gone meanwhile
      }
    }
  }
  return found;
}

/**
 * What the shell's open descriptors (other than 0 to 2) that a program it starts would inherit
 * refer to, sorted: the only ones that also outlive a start of the program again in place.
 */
function handedToChildren(shellPid: number): string[] {
  const found: string[] = [];
  for (const fd of readdirSync(`/proc/${shellPid}/fd`)) {
    if (Number(fd) <= 2) continue;
    try {
      const flags = Number.parseInt(/^flags:\s+([0-7]+)$/m.exec(readFileSync(`/proc/${shellPid}/fdinfo/${fd}`, 'utf8'))?.[1] ?? '0', 8);
      if ((flags & 0o2000000) === 0) found.push(readlinkSync(`/proc/${shellPid}/fd/${fd}`));
    } catch {
      // closed meanwhile
    }
  }
  return found.sort();
}

/** Kills the first web process of the shell that is not among `known` the moment it appears (long before it has loaded anything). */
async function killTheNextOneAsItAppears(shellPid: number, known: Set<number>, timeoutMs = 30_000): Promise<number> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const fresh = childWebProcesses(shellPid).find((pid) => !known.has(pid));
    if (fresh !== undefined) {
      process.kill(fresh, 'SIGKILL');
      known.add(fresh);
      return fresh;
    }
    if (Date.now() > deadline) throw await timeoutError(`no new web process within ${timeoutMs} ms`);
    await new Promise((resolve) => setImmediate(resolve));
  }
}

/** Hands `link` over and waits for it in a page other than `gone`: the one the window shows now. */
async function linkReachesANewPage(home: Home, link: string, gone: string): Promise<PageEvent> {
  expect(await handOver(suite.desktop, home, [link])).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
  const event = await suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === link, `the link ${link} in a page`, 30_000);
  expect(event.page).not.toBe(gone);
  expect(await suite.controller.evaluate('location.href', event.page)).toBe('app://localhost/index.html');
  return event;
}

describe('a web process that ends', () => {
  it('is replaced by a new page, and a link handed over while it was gone reaches that page', async () => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    const killed = killWebProcesses(running.shell.child.pid!);
    // At once, before anything could have been loaded again: the link waits for the new page.
    const event = await linkReachesANewPage(home, 'orvantancepellit://join/after-the-crash', running.page);
    expect(webProcesses(running.shell.child.pid!).some((pid) => killed.includes(pid))).toBe(false);
    // The next link goes straight to the new page.
    const next = await linkReachesANewPage(home, 'orvantancepellit://join/next', running.page);
    expect(next.page).toBe(event.page);
    expect(running.shell.exit()).toBeNull();
  });

  it('keeps the newest of the links handed over until the new page has loaded, and gives it only that one', async () => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    // The new page's load stays open until the test lets it finish.
    suite.controller.holdImageMs = 60_000;
    const since = suite.controller.events.length;
    killWebProcesses(running.shell.child.pid!);
    const handed = (link: string) => handOver(suite.desktop, home, [link]);
    // One while no page is there at all, one while the new page is loading.
    expect(await handed('orvantancepellit://join/while-down-1')).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
    const reborn = await suite.controller.waitFor((e) => e.type === 'script' && e.page !== running.page, 'the new page', 30_000, since);
    expect(await handed('orvantancepellit://join/while-down-2')).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
    await sleep(500);
    const links = () => suite.controller.events.slice(since).filter((e) => e.type === 'deep-link').map((e) => [e.page, e.detail]);
    expect(links()).toEqual([]);
    suite.controller.releaseImages();
    await suite.controller.waitFor((e) => e.type === 'deep-link', 'the waiting link', 30_000, since);
    await sleep(500);
    expect(links()).toEqual([[reborn.page, 'orvantancepellit://join/while-down-2']]);
  });

  it('is replaced when a frame of a listed origin is redirected to a file address', async () => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    const before = webProcesses(running.shell.child.pid!);
    const to = encodeURIComponent('file:///etc/hostname');
    await suite.controller.evaluate(
      `(() => { const f = document.createElement('iframe'); f.src = ${json(`${CONTROLLER_ORIGIN}/redirect?to=${to}`)}; document.body.append(f); return true; })()`,
      running.page,
    );
    await sleep(1_500);
    await linkReachesANewPage(home, 'orvantancepellit://join/after-the-frame', running.page);
    // The engine ended the page's process for it; a new one shows the start page.
    expect(webProcesses(running.shell.child.pid!).some((pid) => before.includes(pid))).toBe(false);
  });

  it('lives through ten rounds of a replacement killed the moment it appears, keeps the waiting links, and shows the app again', async () => {
    // Ten rounds of two deaths each within a few seconds: this window lives through a hundred a minute.
    const home = { ...suite.desktop.home(), OP_TEST_PAGE_LOSSES: '100' };
    const running = await startShell(suite.desktop, suite.controller, home);
    const pid = running.shell.child.pid!;
    const known = new Set(childWebProcesses(pid));
    let page = running.page;
    const handedOn = handedToChildren(pid);
    for (let round = 1; round <= 10; round += 1) {
      const since = suite.controller.events.length;
      // Once while the window is hidden in the tray: it stays hidden.
      if (round === 3) {
        await suite.desktop.requestClose(await suite.desktop.waitForWindow());
        await waitUntil(async () => (await suite.desktop.viewableWindows()).length === 0, 'the window to be hidden');
      }
      for (const current of childWebProcesses(pid)) process.kill(current, 'SIGKILL');
      await killTheNextOneAsItAppears(pid, known);
      // A link handed over meanwhile waits for the next page (and brings the window forward).
      const link = round % 5 === 4 ? `orvantancepellit://join/round-${round}` : null;
      if (link) expect(await handOver(suite.desktop, home, [link])).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
      const load = await suite.controller.waitFor((e) => e.type === 'load' && e.page !== page, `the app again after round ${round}`, 30_000, since);
      page = load.page;
      if (link) await suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === link && e.page === page, `the link of round ${round}`, 30_000, since);
      expect(running.shell.exit(), `the shell after round ${round}`).toBeNull();
      if (round === 3) expect(await suite.desktop.viewableWindows()).toEqual([]);
      for (const current of childWebProcesses(pid)) known.add(current);
    }
    // The kills came before the engine's launcher had heard from its process (on this kind of
    // machine in every round), which is what ended the whole program before.
    const restarts = running.shell.stderr().split('\n').filter((line) => line === "the web engine's helper process ended as it started; starting again");
    expect(restarts.length).toBeGreaterThan(0);
    // Nothing an earlier life opened is still open in this one, unless the first had it too.
    expect(handedToChildren(pid)).toEqual(handedOn);
    // One window, the app's page in it, and the next link reaches that page.
    expect(await suite.desktop.viewableWindows()).toHaveLength(1);
    expect(await suite.controller.evaluate('location.href', page)).toBe('app://localhost/index.html');
    expect(await handOver(suite.desktop, home, ['orvantancepellit://join/after-ten-rounds'])).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
    const last = await suite.controller.waitFor((e) => e.type === 'deep-link' && e.detail === 'orvantancepellit://join/after-ten-rounds', 'the last link');
    expect(last.page).toBe(page);
    expect(running.shell.exit()).toBeNull();
  });

  it('takes nothing over from a restart state that it did not leave itself', async () => {
    // What an earlier life of another process would carry, set by whoever starts this one: the
    // window hidden, its page lost three times just now (the program's clock is the system's
    // monotonic one), and the launch's standard output and error as the lock and socket to keep.
    const now = process.hrtime.bigint();
    const state = `{"losses":{"main":[${now - 2_000_000n},${now - 1_000_000n},${now}]},"hidden":["main"],` +
      '"fds":{"single-instance-lock":2,"single-instance-socket":1},"pid":1,"started":1}';
    const home = { ...suite.desktop.home(), FW_RESTART_STATE: state };
    const running = await startShell(suite.desktop, suite.controller, home);
    expect(await suite.desktop.viewableWindows()).toEqual([running.window]);
    // Its standard error is still its own: a refusal the page provokes is said there.
    await suite.controller.evaluate("(() => { window.__e2e.afterAnswer(() => { location.href = 'https://outside.invalid/'; }); return true; })()", running.page);
    await waitUntil(() => running.shell.stderr().includes('refused to open an address of https://outside.invalid in the browser'), 'the refusal on standard error');
    // And it is the running instance that a later launch hands over to.
    await linkReachesANewPage(home, 'orvantancepellit://join/after-a-forged-state', '');
    expect(running.shell.exit()).toBeNull();
  });

  it('gives the message with a way to quit when the third death in a minute comes as the process starts', async () => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    const pid = running.shell.child.pid!;
    const known = new Set(childWebProcesses(pid));
    const since = suite.controller.events.length;
    killWebProcesses(pid);
    await suite.controller.waitForType('load', 30_000, since);
    for (const current of childWebProcesses(pid)) known.add(current);
    const after = suite.controller.events.length;
    killWebProcesses(pid);
    await killTheNextOneAsItAppears(pid, known);
    // The window comes back with the message, and nothing is loaded again.
    await waitUntil(async () => !(await suite.desktop.windows()).includes(running.window), 'the window of the first start to go');
    const window = await suite.desktop.waitForWindow();
    await sleep(1_500);
    expect(suite.controller.events.slice(after).filter((e) => e.type === 'script')).toEqual([]);
    expect(childWebProcesses(pid)).toEqual([]);
    expect(running.shell.exit()).toBeNull();
    await suite.desktop.tool('xdotool', ['windowfocus', '--sync', window]);
    await suite.desktop.tool('xdotool', ['key', '--window', window, 'Return']);
    expect(await running.shell.exited).toEqual({ code: 0, signal: null });
  });

  it('gives a plain message with a way to quit once it has ended three times within a minute', async () => {
    const home = suite.desktop.home();
    let running: RunningShell = await startShell(suite.desktop, suite.controller, home);
    const pid = running.shell.child.pid!;
    for (let death = 1; death <= 2; death += 1) {
      const since = suite.controller.events.length;
      killWebProcesses(pid);
      const load = await suite.controller.waitForType('load', 30_000, since);
      running = { ...running, page: load.page };
    }
    const since = suite.controller.events.length;
    killWebProcesses(pid);
    // No fourth page: the window says what happened instead.
    await sleep(3_000);
    expect(suite.controller.events.slice(since).filter((e) => e.type === 'script')).toEqual([]);
    expect(webProcesses(pid)).toEqual([]);
    expect(running.shell.exit()).toBeNull();
    // A link handed over now brings the window forward and starts nothing again; nothing can
    // deliver it, and the launch says so.
    expect(await handOver(suite.desktop, home, ['orvantancepellit://join/after-giving-up'])).toEqual({
      exit: { code: 101, signal: null },
      stderr:
        'error while running the Orvantance Pellit desktop shell: single-instance: ' +
        'the running instance was brought forward, but its page stopped working, so the link did not reach it\n',
    });
    // A launch that only asks for the window gets it.
    expect(await handOver(suite.desktop, home, [])).toEqual({ exit: { code: 0, signal: null }, stderr: '' });
    await sleep(1_500);
    expect(suite.controller.events.slice(since).filter((e) => e.type === 'script' || e.type === 'deep-link')).toEqual([]);
    expect(webProcesses(pid)).toEqual([]);
    await suite.desktop.waitForMapState(running.window, 'IsViewable');
    mkdirSync(join(REPO_ROOT, 'build', 'screenshots'), { recursive: true });
    await suite.desktop.tool('import', ['-window', running.window, join(REPO_ROOT, 'build', 'screenshots', 'shell-page-lost.png')]);
    // The message's one button has the keyboard focus, and shows it from the start: a key
    // pressed since changes nothing of how it looks. Return quits.
    const button = () => suite.desktop.tool('import', ['-window', running.window, '-crop', '160x80+510+405', '-depth', '8', 'txt:-']);
    const unpressed = await button();
    await suite.desktop.tool('xdotool', ['windowfocus', '--sync', running.window]);
    await suite.desktop.tool('xdotool', ['key', '--window', running.window, 'Tab']);
    await sleep(300);
    expect((await button()) === unpressed, 'the focus ring drawn before any key was pressed').toBe(true);
    await suite.desktop.tool('xdotool', ['key', '--window', running.window, 'Return']);
    expect(await running.shell.exited).toEqual({ code: 0, signal: null });
  });
});

describe('a main-frame load that fails or ends off the own origin', () => {
  // A main-frame navigation to a listed frame origin is let through (the view does not say
  // which frame it is for); the redirect it answers with then fails the load.
  it.each([
    ['the own origin', 'app://localhost/index.html?redirected'],
    ['a data address', 'data:text/html,<p>data page</p>'],
    ['a file address', 'file:///etc/hostname'],
  ])('returns the window to the start page when a listed origin redirects it to %s', async (_, target) => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    await suite.controller.evaluate(
      `(() => { window.__e2e.afterAnswer(() => { location.href = ${json(`${CONTROLLER_ORIGIN}/redirect?to=${encodeURIComponent(target)}`)}; }); return true; })()`,
      running.page,
    );
    await sleep(1_500);
    const event = await linkReachesANewPage(home, 'orvantancepellit://join/after-the-redirect', running.page);
    // The start page, on the window's dark ground, and not the engine's error page.
    expect(await suite.controller.evaluate('document.title', event.page)).toBe('shell test page');
    await waitUntil(async () => (await suite.desktop.pixel(running.window, 590, 700)) === '8,4,16', 'the dark ground');
  });
});
