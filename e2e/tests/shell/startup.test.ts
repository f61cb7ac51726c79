// Start-up of the real shell under Xvfb: the window and its page from the
// asset table, one instance per user session, and the failing start-ups.
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { ShellController } from '../../support/shellController.js';
import { BINARIES, Desktop, sleep, TITLE } from '../../support/shellDesktop.js';
import { handOver, startShell, trayQuit } from '../../support/shellTray.js';

let desktop: Desktop;
let controller: ShellController;

beforeAll(async () => {
  desktop = await Desktop.start();
  controller = await ShellController.start();
});

afterAll(async () => {
  await controller?.close();
  await desktop?.stop();
});

afterEach(async () => {
  await desktop.endShells();
  controller.reset();
});

describe('first launch', () => {
  it('opens one 1180x820 window titled after the product with the page served from the asset table', async () => {
    const home = desktop.home();
    const shell = desktop.launch(BINARIES.testPage, [], home);
    const window = await desktop.waitForWindow();
    expect(await desktop.size(window)).toEqual({ width: 1180, height: 820 });

    const script = await controller.waitForType('script');
    expect(script).toMatchObject({ href: 'app://localhost/index.html', bridge: 'object' });
    expect(await controller.waitForType('load')).toMatchObject({ href: 'app://localhost/index.html' });
    expect(await controller.evaluate('location.origin')).toBe('app://localhost');
    await desktop.end(shell);
  });

  it('shows the product page on its dark ground', async () => {
    const shell = desktop.launch(BINARIES.product, [], desktop.home());
    const window = await desktop.waitForWindow();
    // The background colour of the window and of the page alike.
    await expect.poll(() => desktop.pixel(window, 590, 700), { timeout: 15_000 }).toBe('8,4,16');
    await desktop.end(shell);
  });
});

describe('second launch', () => {
  it.each([
    ['hidden by a close request', (id: string) => desktop.requestClose(id)],
    ['unmapped behind the shell\'s back', (id: string) => desktop.tool('xdotool', ['windowunmap', id])],
  ])('exits 0 without a window and brings the first window back when it was %s', async (_, hide) => {
    const home = desktop.home();
    const first = await startShell(desktop, controller, home);
    await hide(first.window);
    await desktop.waitForMapState(first.window, 'IsUnMapped');

    const started = Date.now();
    const second = desktop.launch(BINARIES.testPage, [], home);
    expect(await second.exited).toEqual({ code: 0, signal: null });
    // Quick means well before a window could have appeared; generous for slow machines.
    expect(Date.now() - started).toBeLessThan(10_000);
    expect(second.stderr()).toBe('');

    await desktop.waitForMapState(first.window, 'IsViewable');
    await expect.poll(() => desktop.focusedWindow()).toBe(first.window);
    expect(await desktop.windows()).toEqual([first.window]);
    // The same page is still there: it was not loaded a second time.
    expect(controller.eventsOf('script')).toHaveLength(1);
    expect(first.shell.exit()).toBeNull();
    await desktop.end(first.shell);
  });

  it('with arguments over the hand-over limit brings the window forward without them and says so', async () => {
    const home = desktop.home();
    const first = await startShell(desktop, controller, home);
    await desktop.requestClose(first.window);
    await desktop.waitForMapState(first.window, 'IsUnMapped');

    // Each argument stays under the system's own limit; together they pass 1 MiB.
    const args = Array.from({ length: 10 }, (_, i) => `orvantancepellit://join/${String(i).repeat(120_000)}`);
    const { exit, stderr } = await handOver(desktop, home, args);
    expect(exit).toEqual({ code: 0, signal: null });
    expect(stderr).toMatch(/^the arguments are too long to hand over to the running instance .*brought forward without them\n$/);
    await desktop.waitForMapState(first.window, 'IsViewable');
    expect(await desktop.windows()).toEqual([first.window]);
    expect(first.shell.exit()).toBeNull();
  });

  it('is a first instance again once the running one has quit', async () => {
    const home = desktop.home();
    const first = await startShell(desktop, controller, home);
    expect(await trayQuit(desktop, first)).toEqual({ code: 0, signal: null });
    await expect.poll(() => desktop.windows()).toEqual([]);

    controller.reset();
    const next = desktop.launch(BINARIES.testPage, [], home);
    const window = await desktop.waitForWindow();
    expect(await desktop.windowPid(window)).toBe(next.child.pid);
    await controller.waitForType('load');
    await sleep(300);
    expect(next.exit()).toBeNull();
    await desktop.end(next);
  });

  it('is a first instance again after the running one was killed', async () => {
    const home = desktop.home();
    const first = await startShell(desktop, controller, home);
    first.shell.child.kill('SIGKILL');
    await first.shell.exited;

    const next = desktop.launch(BINARIES.testPage, [], home);
    expect(await desktop.windowPid(await desktop.waitForWindow())).toBe(next.child.pid);
    expect(next.exit()).toBeNull();
    await desktop.end(next);
  });
});

describe('failing start-up', () => {
  it('ends with status 101 and a one-line notice when the application context cannot be created', async () => {
    const shell = desktop.launch(BINARIES.failingContext, [], desktop.home());
    expect(await shell.exited).toEqual({ code: 101, signal: null });
    const lines = shell.stderr().split('\n').filter(Boolean);
    expect(lines).toHaveLength(1);
    expect(lines[0]).toContain('application context');
    expect(await desktop.windows(TITLE)).toEqual([]);
  });
});

describe('the start trace', () => {
  it('prints its steps and the files served, but not what an address or the page console carries', async () => {
    const home = { ...desktop.home(), OP_START_TRACE: '1' };
    const first = await startShell(desktop, controller, home);
    // A page address that carries an invitation, as a reload on the invitation screen asks for it.
    const since = controller.events.length;
    // The page leaves only after the driver has its answer: leaving at once can lose the answer.
    await controller.evaluate(`(() => { setTimeout(() => { location.href = 'app://localhost/join/TRACE-SECRET-ADDRESS'; }, 300); return true; })()`, first.page);
    const load = await controller.waitFor(
      (event) => event.type === 'load' && event.href === 'app://localhost/join/TRACE-SECRET-ADDRESS',
      'the load of the invitation address',
      undefined,
      since,
    );
    // A request that fails and a line the page logs.
    await controller.evaluate(`fetch('http://127.0.0.1:47861/api/mobile/links/resolve/TRACE-SECRET-REQUEST').then(() => true, () => true)`, load.page);
    await controller.evaluate(`(() => { console.warn('TRACE-SECRET-LOGGED'); return true; })()`, load.page);
    await sleep(1_000);

    expect(first.shell.stderr()).toMatch(/^op-start \d+\.\d{3} shell main$/m);
    expect(first.shell.stderr()).toMatch(/^op-start \d+\.\d{3} shell asset-served \/index\.html \d+$/m);
    expect(`${first.shell.stdout()}\n${first.shell.stderr()}`).not.toContain('TRACE-SECRET');
  });
});
