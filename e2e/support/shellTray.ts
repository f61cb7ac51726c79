// Starting the test-page shell and driving its tray over D-Bus the way a
// desktop's tray host does (dbusmenu GetLayout and Event).
import type { ShellController } from './shellController.js';
import { BINARIES, IDENTIFIER, waitUntil, type Desktop, type Exit, type Home, type Launched } from './shellDesktop.js';

export const ITEM_PATH = `/org/ayatana/NotificationItem/${IDENTIFIER.replaceAll('.', '_')}`;
export const MENU_PATH = `${ITEM_PATH}/Menu`;

export interface RunningShell {
  shell: Launched;
  window: string;
  page: string;
}

/** Launches the test-page shell and waits until its window is up and its page has loaded. */
export async function startShell(
  desktop: Desktop,
  controller: ShellController,
  home: Home,
  args: string[] = [],
  binary = BINARIES.testPage,
  timeoutMs?: number,
): Promise<RunningShell> {
  const since = controller.events.length;
  const shell = desktop.launch(binary, args, home);
  const window = await desktop.waitForWindow(undefined, timeoutMs);
  const load = await controller.waitForType('load', timeoutMs, since);
  return { shell, window, page: load.page };
}

/**
 * A second launch with these arguments (from the folder `cwd`, else the test's own); gives its exit and
 * what it wrote on standard error once it has ended.
 */
export async function handOver(
  desktop: Desktop,
  home: Home,
  args: string[],
  binary = BINARIES.testPage,
  cwd?: string,
): Promise<{ exit: Exit; stderr: string }> {
  const second = desktop.launch(binary, args, home, cwd);
  const exit = await second.exited;
  return { exit, stderr: second.stderr() };
}

/** The shell's unique name on the session bus, found by its process id. */
export async function busName(desktop: Desktop, pid: number): Promise<string> {
  return waitUntil(async () => {
    const listed = await desktop.dbus('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.ListNames');
    for (const name of listed.match(/':[\d.]+'/g) ?? []) {
      const unique = name.slice(1, -1);
      const owner = await desktop
        .dbus('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.GetConnectionUnixProcessID', unique)
        .catch(() => '');
      if (owner.includes(`(uint32 ${pid},)`)) {
        // The process may hold several connections: take the one that serves the tray item.
        const objects = await desktop
          .dbus(unique, ITEM_PATH, 'org.freedesktop.DBus.Introspectable.Introspect')
          .catch(() => '');
        if (objects.includes('org.kde.StatusNotifierItem')) return unique;
      }
    }
    return undefined;
  }, `the tray item of process ${pid} on the bus`);
}

export interface MenuEntry {
  id: number;
  label: string;
  visible: boolean;
  enabled: boolean;
}

/** The top level of the tray menu as a host reads it. */
export async function menuLayout(desktop: Desktop, name: string): Promise<MenuEntry[]> {
  const layout = await desktop.dbus(name, MENU_PATH, 'com.canonical.dbusmenu.GetLayout', '0', '-1', '[]');
  const entries: MenuEntry[] = [];
  for (const match of layout.matchAll(/<\((\d+), \{([^}]*)\}/g)) {
    const props = match[2] ?? '';
    entries.push({
      id: Number(match[1]),
      label: /'label': <'((?:[^'\\]|\\.)*)'>/.exec(props)?.[1] ?? '',
      visible: !/'visible': <false>/.test(props),
      enabled: !/'enabled': <false>/.test(props),
    });
  }
  return entries;
}

/** Clicks the tray menu entry with this label, as a host does. */
export async function clickMenu(desktop: Desktop, name: string, label: string): Promise<void> {
  const entry = (await menuLayout(desktop, name)).find((item) => item.label === label);
  if (!entry) throw new Error(`no tray menu entry ${label}`);
  await desktop.dbus(name, MENU_PATH, 'com.canonical.dbusmenu.Event', String(entry.id), 'clicked', '<int32 0>', '0');
}

/** Picks "Quit" in the tray menu and gives the shell's exit. */
export async function trayQuit(desktop: Desktop, running: RunningShell): Promise<Exit> {
  const name = await busName(desktop, running.shell.child.pid!);
  // The shell may leave before it answers the click.
  await clickMenu(desktop, name, 'Quit').catch((error: Error) => {
    if (!String(error.message).includes('NoReply')) throw error;
  });
  return running.shell.exited;
}
