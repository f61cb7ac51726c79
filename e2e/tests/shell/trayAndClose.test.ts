// The tray as a desktop's tray host sees it over D-Bus, and closing the window
// to the tray, against the real shell under Xvfb.
import { existsSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { BINARIES, sleep, waitUntil, type Launched } from '../../support/shellDesktop.js';
import { useShellSuite } from '../../support/shellSuite.ts';
import { busName, clickMenu, handOver, ITEM_PATH, menuLayout, startShell, trayQuit } from '../../support/shellTray.js';

const suite = useShellSuite();
let watcher: Launched;

beforeAll(async () => {
  watcher = suite.desktop.launchService(BINARIES.watcher, [], suite.desktop.home());
  await waitUntil(() => watcher.stdout().includes('ready\n'), 'the status-notifier watcher');
});


async function itemProperty(name: string, property: string): Promise<string> {
  const value = await suite.desktop.dbus(name, ITEM_PATH, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', property);
  return /^\(<(.*)>,\)$/.exec(value.trim())?.[1] ?? value;
}

describe('tray item', () => {
  it('registers with the watcher and offers exactly "Open Orvantance Pellit" and "Quit"', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    const name = await busName(suite.desktop, running.shell.child.pid!);
    await waitUntil(() => watcher.stdout().includes(`item ${name} ${ITEM_PATH}\n`), 'the item registration');

    expect(await itemProperty(name, 'Title')).toBe("'Orvantance Pellit'");
    expect(await itemProperty(name, 'Status')).toBe("'Active'");
    // The icon is the application's own, written where the item says.
    const iconDir = (await itemProperty(name, 'IconThemePath')).slice(1, -1);
    const iconName = (await itemProperty(name, 'IconName')).slice(1, -1);
    expect(existsSync(join(iconDir, `${iconName}.png`))).toBe(true);

    const layout = await menuLayout(suite.desktop, name);
    expect(layout.filter((entry) => entry.visible).map(({ label, enabled }) => ({ label, enabled }))).toEqual([
      { label: 'Open Orvantance Pellit', enabled: true },
      { label: 'Quit', enabled: true },
    ]);
  });

  it('"Quit" ends a hidden shell with status 0 and nothing on stderr', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    await suite.desktop.requestClose(running.window);
    await suite.desktop.waitForMapState(running.window, 'IsUnMapped');
    expect(await trayQuit(suite.desktop, running)).toEqual({ code: 0, signal: null });
    expect(running.shell.stderr()).toBe('');
    expect(await suite.desktop.windows()).toEqual([]);
  });
});

describe('"Open" on a minimised window', () => {
  it('asks for show and focus only, so the window stays minimised; a second launch brings it back', async () => {
    const home = suite.desktop.home();
    const running = await startShell(suite.desktop, suite.controller, home);
    // Without a window manager, a window unmapped from outside counts as
    // minimised (iconic) to the toolkit, as it does when a manager minimises it.
    await suite.desktop.tool('xdotool', ['windowunmap', running.window]);
    await suite.desktop.waitForMapState(running.window, 'IsUnMapped');

    const name = await busName(suite.desktop, running.shell.child.pid!);
    await clickMenu(suite.desktop, name, 'Open Orvantance Pellit');
    await sleep(1_000);
    expect(await suite.desktop.mapState(running.window)).toBe('IsUnMapped');

    expect((await handOver(suite.desktop, home, [])).exit).toEqual({ code: 0, signal: null });
    await suite.desktop.waitForMapState(running.window, 'IsViewable');
    await expect.poll(() => suite.desktop.focusedWindow()).toBe(running.window);
  });
});

describe('tray icon file', () => {
  it('goes to the private runtime folder when the cache folder cannot be written, and the shell starts', async () => {
    const home = suite.desktop.home();
    // Not even root can make a folder inside a file.
    const blocked = join(home.HOME, 'cache-is-a-file');
    writeFileSync(blocked, '');
    const running = await startShell(suite.desktop, suite.controller, { ...home, XDG_CACHE_HOME: blocked });
    const name = await busName(suite.desktop, running.shell.child.pid!);
    const iconDir = (await itemProperty(name, 'IconThemePath')).slice(1, -1);
    const iconName = (await itemProperty(name, 'IconName')).slice(1, -1);
    expect(iconDir.startsWith(`${home.XDG_RUNTIME_DIR}/`)).toBe(true);
    expect(existsSync(join(iconDir, `${iconName}.png`))).toBe(true);
    expect(running.shell.exit()).toBeNull();
  });
});

describe('closing the window', () => {
  it('hides it to the tray; "Open Orvantance Pellit" brings back the same page with its state', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    await suite.controller.evaluate("window.__kept = 41; localStorage.setItem('op.kept', 'yes'); true");

    await suite.desktop.requestClose(running.window);
    await suite.desktop.waitForMapState(running.window, 'IsUnMapped');
    await suite.controller.waitFor((e) => e.type === 'visibility' && e.state === 'hidden', 'the page turning hidden');
    expect(running.shell.exit()).toBeNull();
    // The hidden page keeps running and answering.
    expect(await suite.controller.evaluate('window.__kept + 1')).toBe(42);

    const name = await busName(suite.desktop, running.shell.child.pid!);
    await clickMenu(suite.desktop, name, 'Open Orvantance Pellit');
    await suite.desktop.waitForMapState(running.window, 'IsViewable');
    await suite.controller.waitFor((e) => e.type === 'visibility' && e.state === 'visible', 'the page turning visible');

    expect(await suite.controller.evaluate("[window.__kept, localStorage.getItem('op.kept')]")).toEqual([41, 'yes']);
    expect(suite.controller.eventsOf('script')).toHaveLength(1);
    expect(await suite.desktop.windows()).toEqual([running.window]);
  });

  it('hides it again after every close, and "Open" on a shown window keeps it shown', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    const name = await busName(suite.desktop, running.shell.child.pid!);
    await clickMenu(suite.desktop, name, 'Open Orvantance Pellit');
    expect(await suite.desktop.mapState(running.window)).toBe('IsViewable');
    for (let round = 0; round < 2; round += 1) {
      await suite.desktop.requestClose(running.window);
      await suite.desktop.waitForMapState(running.window, 'IsUnMapped');
      await clickMenu(suite.desktop, name, 'Open Orvantance Pellit');
      await suite.desktop.waitForMapState(running.window, 'IsViewable');
    }
    expect(running.shell.exit()).toBeNull();
    expect(suite.controller.eventsOf('script')).toHaveLength(1);
  });
});
