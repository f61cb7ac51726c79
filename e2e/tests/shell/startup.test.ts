// Start-up of the real shell under Xvfb: the window and its page from the
// asset table, one instance per user session, and the failing start-ups.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { createServer, type Server, type Socket } from 'node:net';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { BINARIES, IDENTIFIER, sleep, TITLE, waitUntil, type Exit } from '../../support/shellDesktop.js';
import { useShellSuite } from '../../support/shellSuite.ts';
import { handOver, startShell, trayQuit } from '../../support/shellTray.js';

const suite = useShellSuite();

describe('first launch', () => {
  it('opens one 1180x820 window titled after the product with the page served from the asset table', async () => {
    const home = suite.desktop.home();
    const shell = suite.desktop.launch(BINARIES.testPage, [], home);
    const window = await suite.desktop.waitForWindow();
    expect(await suite.desktop.size(window)).toEqual({ width: 1180, height: 820 });

    const script = await suite.controller.waitForType('script');
    expect(script).toMatchObject({ href: 'app://localhost/index.html', bridge: 'object' });
    expect(await suite.controller.waitForType('load')).toMatchObject({ href: 'app://localhost/index.html' });
    expect(await suite.controller.evaluate('location.origin')).toBe('app://localhost');
    await suite.desktop.end(shell);
  });

  it('shows the product page on its dark ground', async () => {
    const shell = suite.desktop.launch(BINARIES.product, [], suite.desktop.home());
    const window = await suite.desktop.waitForWindow();
    // The background colour of the window and of the page alike.
    await expect.poll(() => suite.desktop.pixel(window, 590, 700), { timeout: 15_000 }).toBe('8,4,16');
    await suite.desktop.end(shell);
  });
});

describe('how the window draws', () => {
  // The machine's own choice (software GL here: no GPU driver) is the rule's unit test; here the
  // user's word reaches the window either way, and the page is drawn in both.
  it.each([
    ['never', 'software'],
    ['always', 'accelerated'],
  ])('follows OP_HARDWARE_ACCELERATION=%s and draws the product page', async (choice, drawn) => {
    const home = { ...suite.desktop.home(), OP_START_TRACE: '1', OP_HARDWARE_ACCELERATION: choice };
    const shell = suite.desktop.launch(BINARIES.product, [], home);
    const window = await suite.desktop.waitForWindow();
    await expect.poll(() => suite.desktop.pixel(window, 590, 700), { timeout: 15_000 }).toBe('8,4,16');
    expect(shell.stderr()).toMatch(new RegExp(`^op-start \\d+\\.\\d{3} shell rendering ${drawn}$`, 'm'));
    await suite.desktop.end(shell);
  });

  it('says so when the choice is not a word it knows, and leaves it to the machine', async () => {
    const home = { ...suite.desktop.home(), OP_START_TRACE: '1', OP_HARDWARE_ACCELERATION: 'sometimes' };
    const shell = suite.desktop.launch(BINARIES.product, [], home);
    const window = await suite.desktop.waitForWindow();
    await expect.poll(() => suite.desktop.pixel(window, 590, 700), { timeout: 15_000 }).toBe('8,4,16');
    expect(shell.stderr()).toContain('OP_HARDWARE_ACCELERATION: "sometimes" is neither "always" nor "never"; the machine decides');
    expect(shell.stderr()).toMatch(/^op-start \d+\.\d{3} shell rendering (software|accelerated)$/m);
    await suite.desktop.end(shell);
  });
});

describe('second launch', () => {
  it.each([
    ['hidden by a close request', (id: string) => suite.desktop.requestClose(id)],
    ['unmapped behind the shell\'s back', (id: string) => suite.desktop.tool('xdotool', ['windowunmap', id])],
  ])('exits 0 without a window and brings the first window back when it was %s', async (_, hide) => {
    const home = suite.desktop.home();
    const first = await startShell(suite.desktop, suite.controller, home);
    await hide(first.window);
    await suite.desktop.waitForMapState(first.window, 'IsUnMapped');

    const started = Date.now();
    const second = suite.desktop.launch(BINARIES.testPage, [], home);
    expect(await second.exited).toEqual({ code: 0, signal: null });
    // Quick means well before a window could have appeared; generous for slow machines.
    expect(Date.now() - started).toBeLessThan(10_000);
    expect(second.stderr()).toBe('');

    await suite.desktop.waitForMapState(first.window, 'IsViewable');
    await expect.poll(() => suite.desktop.focusedWindow()).toBe(first.window);
    expect(await suite.desktop.windows()).toEqual([first.window]);
    // The same page is still there: it was not loaded a second time.
    expect(suite.controller.eventsOf('script')).toHaveLength(1);
    expect(first.shell.exit()).toBeNull();
    await suite.desktop.end(first.shell);
  });

  it('with arguments over the hand-over limit brings the window forward without them and says so', async () => {
    const home = suite.desktop.home();
    const first = await startShell(suite.desktop, suite.controller, home);
    await suite.desktop.requestClose(first.window);
    await suite.desktop.waitForMapState(first.window, 'IsUnMapped');

    // Each argument stays under the system's own limit; together they pass 1 MiB.
    const args = Array.from({ length: 10 }, (_, i) => `orvantancepellit://join/${String(i).repeat(120_000)}`);
    const { exit, stderr } = await handOver(suite.desktop, home, args);
    // Its link was not delivered: a failure, said as one.
    expect(exit).toEqual({ code: 101, signal: null });
    expect(stderr).toMatch(
      /^error while running the Orvantance Pellit desktop shell: single-instance: the arguments are too long to hand over to the running instance .*brought forward without them\n$/,
    );
    await suite.desktop.waitForMapState(first.window, 'IsViewable');
    expect(await suite.desktop.windows()).toEqual([first.window]);
    expect(first.shell.exit()).toBeNull();
  });

  it('is a first instance again once the running one has quit', async () => {
    const home = suite.desktop.home();
    const first = await startShell(suite.desktop, suite.controller, home);
    expect(await trayQuit(suite.desktop, first)).toEqual({ code: 0, signal: null });
    await expect.poll(() => suite.desktop.windows()).toEqual([]);

    suite.controller.reset();
    const next = suite.desktop.launch(BINARIES.testPage, [], home);
    const window = await suite.desktop.waitForWindow();
    expect(await suite.desktop.windowPid(window)).toBe(next.child.pid);
    await suite.controller.waitForType('load');
    await sleep(300);
    expect(next.exit()).toBeNull();
    await suite.desktop.end(next);
  });

  it('is a first instance again after the running one was killed', async () => {
    const home = suite.desktop.home();
    const first = await startShell(suite.desktop, suite.controller, home);
    first.shell.child.kill('SIGKILL');
    await first.shell.exited;

    const next = suite.desktop.launch(BINARIES.testPage, [], home);
    expect(await suite.desktop.windowPid(await suite.desktop.waitForWindow())).toBe(next.child.pid);
    expect(next.exit()).toBeNull();
    await suite.desktop.end(next);
  });
});

/**
 * An X display on the loopback interface that takes connections and answers none until
 * released, then drops them: a launch that opens it waits there, holding the instance lock,
 * and then fails as a display that cannot be opened.
 */
async function silentDisplay(): Promise<{ display: string; connected: () => boolean; release: () => void; close: () => Promise<void> }> {
  const sockets = new Set<Socket>();
  let released = false;
  for (let number = 60; number < 100; number += 1) {
    const server: Server = createServer((socket) => {
      if (released) socket.destroy();
      else sockets.add(socket);
    });
    const listening = await new Promise<boolean>((resolve) => {
      server.once('error', () => resolve(false));
      server.listen(6000 + number, '127.0.0.1', () => resolve(true));
    });
    if (!listening) continue;
    return {
      display: `127.0.0.1:${number}`,
      connected: () => sockets.size > 0,
      release: () => {
        released = true;
        for (const socket of sockets) socket.destroy();
      },
      close: () => new Promise<void>((resolve) => server.close(() => resolve())),
    };
  }
  throw new Error('no free display number on the loopback interface');
}

describe('a launch storm', () => {
  it('whose first instance fails at start ends with one instance, to which the others hand over', async () => {
    const home = suite.desktop.home();
    const x = await silentDisplay();
    const first = spawn(BINARIES.testPage, [], { env: { ...suite.desktop.env(home), DISPLAY: x.display }, detached: true, stdio: 'ignore' });
    const firstExit = new Promise<Exit>((resolve) => first.once('exit', (code, signal) => resolve({ code, signal })));
    const storm = 40;
    try {
      // It holds the lock and listens, and waits for its display.
      await waitUntil(() => existsSync(join(home.XDG_RUNTIME_DIR, `${IDENTIFIER}-siw`)) && x.connected(), 'the first launch waiting for its display');
      const waiting = Array.from({ length: storm }, () => suite.desktop.launch(BINARIES.testPage, [], home));
      // Time for each of them to find the lock taken and to queue its hand-over.
      await sleep(2_000);
      expect(waiting.filter((launch) => launch.exit())).toEqual([]);
      x.release();
      expect(await firstExit).toEqual({ code: 101, signal: null });

      const window = await suite.desktop.waitForWindow();
      await waitUntil(() => waiting.filter((launch) => launch.exit()).length === storm - 1, 'all launches but one handing over', 45_000);
      const running = waiting.filter((launch) => !launch.exit());
      expect(running).toHaveLength(1);
      expect(waiting.filter((launch) => launch.exit()).map((launch) => launch.exit())).toEqual(Array(storm - 1).fill({ code: 0, signal: null }));
      expect(await suite.desktop.windowPid(window)).toBe(running[0]?.child.pid);
      await sleep(1_000);
      expect(await suite.desktop.windows()).toEqual([window]);
    } finally {
      try {
        process.kill(-first.pid!, 'SIGKILL');
      } catch {
        // ended already
      }
      await x.close();
    }
  }, 90_000);
});

describe('failing start-up', () => {
  it('ends with status 101 and a one-line notice when the application context cannot be created', async () => {
    const shell = suite.desktop.launch(BINARIES.failingContext, [], suite.desktop.home());
    expect(await shell.exited).toEqual({ code: 101, signal: null });
    const lines = shell.stderr().split('\n').filter(Boolean);
    expect(lines).toHaveLength(1);
    expect(lines[0]).toContain('application context');
    expect(await suite.desktop.windows(TITLE)).toEqual([]);
  });
});

describe('the start trace', () => {
  it('prints its steps and the files served, but not what an address or the page console carries', async () => {
    const home = { ...suite.desktop.home(), OP_START_TRACE: '1' };
    const first = await startShell(suite.desktop, suite.controller, home);
    // A page address that carries an invitation, as a reload on the invitation screen asks for it.
    const since = suite.controller.events.length;
    // The page leaves only after the driver has its answer: leaving at once can lose the answer.
    await suite.controller.evaluate(`window.__e2e.afterAnswer(() => { location.href = 'app://localhost/join/TRACE-SECRET-ADDRESS'; })`, first.page);
    const load = await suite.controller.waitFor(
      (event) => event.type === 'load' && event.href === 'app://localhost/join/TRACE-SECRET-ADDRESS',
      'the load of the invitation address',
      undefined,
      since,
    );
    // A request that fails and a line the page logs.
    await suite.controller.evaluate(`fetch('http://127.0.0.1:47861/api/mobile/links/resolve/TRACE-SECRET-REQUEST').then(() => true, () => true)`, load.page);
    await suite.controller.evaluate(`(() => { console.warn('TRACE-SECRET-LOGGED'); return true; })()`, load.page);
    await sleep(1_000);

    expect(first.shell.stderr()).toMatch(/^op-start \d+\.\d{3} shell main$/m);
    expect(first.shell.stderr()).toMatch(/^op-start \d+\.\d{3} shell asset-served \/index\.html \d+$/m);
    expect(`${first.shell.stdout()}\n${first.shell.stderr()}`).not.toContain('TRACE-SECRET');
  });
});
