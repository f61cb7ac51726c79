// A throw-away desktop for the shell's integration tests: an Xvfb display, a
// private session bus (with an unlocked gnome-keyring that a test may lock and
// unlock again, with a gnome-keyring that has no default collection, or with
// nothing that provides the Secret Service), fresh home folders per launch, and
// the X and D-Bus look-ups the tests make. Everything it starts runs in process groups
// of its own and is ended by stop().
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { connect } from 'node:net';
import { randomBytes } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { addSceneSource, printable, tail, timeoutError } from './scene.ts';
import { endingWithTest } from './endsWithTest.ts';

const run = promisify(execFile);

export const REPO_ROOT = fileURLToPath(new URL('../../', import.meta.url));
export const BUILD_DIR = process.env.OP_BUILD_DIR ?? join(REPO_ROOT, 'build');

export const BINARIES = {
  product: join(BUILD_DIR, 'bin', 'orvantance-pellit-desktop'),
  testPage: join(BUILD_DIR, 'tests', 'op-shell-test-page'),
  /** The real web client, with the controller's driver loaded first on every page. */
  webClient: join(BUILD_DIR, 'tests', 'op-shell-web-e2e'),
  failingContext: join(BUILD_DIR, 'tests', 'op-shell-failing-context'),
  watcher: join(BUILD_DIR, 'tests', 'op-sni-watcher'),
  closeRequest: join(BUILD_DIR, 'tests', 'op-x-close-request'),
};

export const IDENTIFIER = 'com.orvantancepellit.desktop';
export const TITLE = 'Orvantance Pellit';

export interface Exit {
  code: number | null;
  signal: NodeJS.Signals | null;
}

export interface Launched {
  child: ChildProcess;
  /** The program's file name, for failure reports. */
  name?: string;
  /** When it was started (Date.now()). */
  startedAt?: number;
  stdout(): string;
  stderr(): string;
  exited: Promise<Exit>;
  /** Null while the process runs. */
  exit(): Exit | null;
  /** Launched as a program under test, not as part of the desktop. */
  shell?: boolean;
}

/** A launch's own HOME and XDG folders. */
export interface Home {
  HOME: string;
  XDG_DATA_HOME: string;
  XDG_CONFIG_HOME: string;
  XDG_CACHE_HOME: string;
  XDG_RUNTIME_DIR: string;
}

/**
 * `keyring-without-default`: a gnome-keyring whose user never created a login keyring, so
 * the Secret Service answers but has no default collection to store anything in (it would
 * need a password prompt to make one).
 */
export type BusKind = 'keyring' | 'keyring-without-default' | 'no-secret-service';

export async function sleep(ms: number): Promise<void> {
  await new Promise((resolve) => setTimeout(resolve, ms));
}

/**
 * Polls `probe` until it returns something other than undefined/false. On time-out the error
 * says what was awaited (`what`, or what it gives after the last probe) and what the test saw.
 */
export async function waitUntil<T>(
  probe: () => Promise<T | undefined | false> | T | undefined | false,
  what: string | (() => string),
  timeoutMs = 20_000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let last: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value as T;
    } catch (error) {
      last = error;
    }
    if (Date.now() > deadline) {
      const awaited = typeof what === 'string' ? what : what();
      throw await timeoutError(`timed out waiting for ${awaited} (${timeoutMs} ms)${last ? `: ${String(last)}` : ''}`);
    }
    await sleep(100);
  }
}

/** The processes started under `root` (itself first), with their command names. */
export function descendantProcesses(root: number): { pid: number; name: string }[] {
  const parents = new Map<number, number>();
  const names = new Map<number, string>();
  for (const entry of readdirSync('/proc')) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      names.set(pid, stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
      parents.set(pid, Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const found = [root];
  for (let i = 0; i < found.length; i += 1) for (const [pid, parent] of parents) if (parent === found[i]) found.push(pid);
  return found.map((pid) => ({ pid, name: names.get(pid) ?? '' }));
}

function track(child: ChildProcess, command: string): Launched {
  let out = '';
  let err = '';
  let status: Exit | null = null;
  child.stdout?.setEncoding('utf8').on('data', (chunk: string) => (out += chunk));
  child.stderr?.setEncoding('utf8').on('data', (chunk: string) => (err += chunk));
  const exited = new Promise<Exit>((resolve) => {
    child.once('exit', (code, signal) => {
      status = { code, signal };
      resolve(status);
    });
  });
  return {
    child,
    name: basename(command),
    startedAt: Date.now(),
    stdout: () => out,
    stderr: () => err,
    exited,
    exit: () => status,
  };
}

function exitText(exit: Exit): string {
  return exit.signal ? `killed by ${exit.signal}` : `exited with status ${exit.code}`;
}

export class Desktop {
  readonly display: string;
  readonly busAddress: string;
  private readonly root: string;
  private readonly groups: Launched[] = [];
  private homes = 0;
  private readonly forgetScene: () => void;
  /** The `keyring` bus's login keyring: its password and the home its daemon runs in. */
  private loginKeyring: { password: string; home: Home } | null = null;

  private constructor(root: string, display: string, busAddress: string, groups: Launched[]) {
    this.root = root;
    this.display = display;
    this.busAddress = busAddress;
    this.groups.push(...groups);
    this.forgetScene = addSceneSource((shot) => this.describe(shot));
  }

  /** One display and one bus, for one test file. */
  static async start(bus: BusKind = 'keyring'): Promise<Desktop> {
    const root = mkdtempSync(join(tmpdir(), 'op-shell-'));
    const started: Launched[] = [];
    try {
      const xvfb = track(
        // No reset when the last client leaves: a reset drops every client that connects
        // meanwhile, so a shell started just after another one ended could not open the display.
        spawn(...endingWithTest('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp', '-noreset']), {
          detached: true,
          stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
        }),
        'Xvfb',
      );
      started.push(xvfb);
      const display = await firstLine(xvfb.child.stdio[3] as NodeJS.ReadableStream, 'the Xvfb display number', xvfb);

      const busDir = join(root, 'bus');
      mkdirSync(busDir, { mode: 0o700 });
      // No service folders: nothing is activated behind the test's back, and
      // without the keyring nothing provides the Secret Service.
      writeFileSync(
        join(root, 'bus.conf'),
        `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=${busDir}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
      );
      const daemon = track(
        spawn(...endingWithTest('dbus-daemon', [`--config-file=${join(root, 'bus.conf')}`, '--nofork', '--print-address=1']), {
          detached: true,
          stdio: ['ignore', 'pipe', 'pipe'],
        }),
        'dbus-daemon',
      );
      started.push(daemon);
      const busAddress = await firstLine(daemon.child.stdout!, 'the session bus address', daemon);
      const desktop = new Desktop(root, `:${display}`, busAddress, started);
      if (bus === 'keyring') await desktop.startKeyring();
      if (bus === 'keyring-without-default') await desktop.startKeyringWithoutDefault();
      return desktop;
    } catch (error) {
      for (const group of started) killGroup(group);
      rmSync(root, { recursive: true, force: true });
      throw error;
    }
  }

  /** Fresh HOME and XDG folders, so each launch has its own instance lock, links and page data. */
  home(): Home {
    const home = join(this.root, `home-${(this.homes += 1)}`);
    const dirs = { data: join(home, 'data'), config: join(home, 'config'), cache: join(home, 'cache') };
    for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true });
    const runtime = join(home, 'run');
    mkdirSync(runtime, { mode: 0o700 });
    chmodSync(runtime, 0o700);
    return {
      HOME: home,
      XDG_DATA_HOME: dirs.data,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_RUNTIME_DIR: runtime,
    };
  }

  /**
   * Makes a recorder the default web browser of `home`: every address the
   * desktop is asked to open in a browser is written down instead. Gives the
   * addresses opened so far.
   */
  browserRecorder(home: Home): () => string[] {
    const log = join(home.HOME, 'browser-opened.txt');
    const program = join(home.HOME, 'browser-recorder');
    // Beside each address, the allocator setting the browser was started with.
    const tunables = join(home.HOME, 'browser-tunables.txt');
    writeFileSync(
      program,
      `#!/bin/sh\nprintf '%s\\n' "\${GLIBC_TUNABLES-unset}" >> '${tunables}'\nprintf '%s\\n' "$1" >> '${log}'\n`,
      { mode: 0o755 },
    );
    const entries = join(home.XDG_DATA_HOME, 'applications');
    mkdirSync(entries, { recursive: true });
    writeFileSync(
      join(entries, 'test-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=Test browser\nExec="${program}" %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
    );
    writeFileSync(
      join(home.XDG_CONFIG_HOME, 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/http=test-browser.desktop\nx-scheme-handler/https=test-browser.desktop\n',
    );
    return () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []);
  }

  /** The environment of a program on this desktop. */
  env(home: Partial<Home>): NodeJS.ProcessEnv {
    const { PATH, LANG } = process.env;
    return {
      PATH,
      LANG: LANG ?? 'C.UTF-8',
      // Painted the same way on every machine; a test's own choice wins.
      OP_HARDWARE_ACCELERATION: 'never',
      ...home,
      DISPLAY: this.display,
      DBUS_SESSION_BUS_ADDRESS: this.busAddress,
      NO_AT_BRIDGE: '1',
      GSETTINGS_BACKEND: 'memory',
    };
  }

  /** Starts a program under test (in the folder `cwd`, else the test's own); endShells() ends it. */
  launch(binary: string, args: string[], home: Home, cwd?: string): Launched {
    const launched = this.launchService(binary, args, home, cwd);
    launched.shell = true;
    return launched;
  }

  /** Starts a helper that lives as long as the desktop. */
  launchService(binary: string, args: string[], home: Home, cwd?: string): Launched {
    const launched = track(
      spawn(binary, args, { env: this.env(home), cwd, detached: true, stdio: ['ignore', 'pipe', 'pipe'] }),
      binary,
    );
    this.groups.push(launched);
    return launched;
  }

  /** Runs a tool on this desktop and gives its standard output. */
  async tool(command: string, args: string[], home: Partial<Home> = {}): Promise<string> {
    const { stdout } = await run(command, args, { env: this.env(home), timeout: 15_000 });
    return stdout;
  }

  /** Ends every shell this desktop launched, between tests. */
  async endShells(): Promise<void> {
    const shells = this.groups.filter((g) => g.shell);
    for (const group of shells) await this.end(group);
    // A later test's failure report lists only its own programs.
    this.groups.splice(0, this.groups.length, ...this.groups.filter((g) => !shells.includes(g)));
  }

  /** Ends one launched process group (SIGTERM, then SIGKILL). */
  async end(launched: Launched): Promise<Exit> {
    killGroup(launched);
    const timer = setTimeout(() => killGroup(launched, 'SIGKILL'), 3_000);
    const exit = await launched.exited;
    clearTimeout(timer);
    killGroup(launched, 'SIGKILL');
    return exit;
  }

  async stop(): Promise<void> {
    this.forgetScene();
    // Shells first, then the keyring and the bus, the display last.
    for (const group of [...this.groups].reverse()) await this.end(group);
    rmSync(this.root, { recursive: true, force: true });
  }

  /**
   * For failure reports: every program launched on this desktop (the shells always, the
   * desktop's own services once they ended) with its exit and the end of its standard error,
   * every top-level window with a title, and a screenshot of the display.
   */
  async describe(shot: (label: string) => string): Promise<string[]> {
    const lines: string[] = [];
    const now = Date.now();
    const services = this.groups.filter((launched) => !launched.shell && !launched.exit());
    if (services.length) lines.push(`desktop services running: ${services.map((launched) => launched.name).join(', ')}`);
    for (const launched of this.groups) {
      const exit = launched.exit();
      if (!launched.shell && !exit) continue;
      const since = `${((now - (launched.startedAt ?? now)) / 1000).toFixed(1)} s ago`;
      const state = exit ? `${exitText(exit)} (started ${since})` : `running (started ${since})`;
      lines.push(`${launched.name ?? 'program'} [pid ${launched.child.pid ?? '?'}] ${state}`);
      const err = tail(launched.stderr(), 15);
      lines.push(...(err.length ? ['  standard error:', ...err.map((line) => `  | ${line}`)] : ['  standard error: (none)']));
    }
    if (!this.groups.some((launched) => launched.shell)) lines.push('no program under test was launched on the display');
    lines.push(...(await this.describeWindows()));
    const file = shot('display');
    await this.tool('import', ['-window', 'root', file]).then(
      () => lines.push(`screenshot of the display ${this.display}: ${file}`),
      (error: Error) => lines.push(`no screenshot of the display ${this.display}: ${error.message.split('\n')[0]}`),
    );
    return lines;
  }

  private async describeWindows(): Promise<string[]> {
    let tree: string;
    try {
      tree = await this.tool('xwininfo', ['-root', '-children']);
    } catch (error) {
      return [`windows on ${this.display}: cannot be listed (${String(error).split('\n')[0]})`];
    }
    const named = [...tree.matchAll(/^\s+(0x[0-9a-f]+) "(.*)": \(/gm)].map((m) => ({ id: m[1]!, title: m[2]! }));
    if (named.length === 0) return [`windows on ${this.display}: none with a title`];
    const rows = await Promise.all(
      named.slice(0, 30).map(async ({ id, title }) => {
        const [state, pid, embedded] = await Promise.all([
          this.mapState(id).catch(() => 'gone'),
          this.tool('xdotool', ['getwindowpid', id]).then((out) => `pid ${out.trim()}`, () => 'no pid'),
          this.tool('xprop', ['-id', id, '_XEMBED_INFO']).then((out) => out.includes('_XEMBED_INFO('), () => false),
        ]);
        return `  ${id} "${printable(title)}" ${state} ${pid}${embedded ? ' (a tray icon)' : ''}`;
      }),
    );
    const more = named.length > rows.length ? [`  (${named.length - rows.length} more left out)`] : [];
    return [`windows on ${this.display} with a title (top level):`, ...rows, ...more];
  }

  // --- X look-ups -------------------------------------------------------------------------

  /**
   * Application windows with exactly this title, mapped or not. The tray's
   * fallback icon (an embeddable plug window that carries the same title) is
   * not one of them.
   */
  async windows(title = TITLE): Promise<string[]> {
    let found: string[];
    try {
      found = (await this.tool('xdotool', ['search', '--name', `^${title}$`])).split('\n').filter(Boolean);
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
    const embedded = await Promise.all(
      found.map((id) => this.tool('xprop', ['-id', id, '_XEMBED_INFO']).then((out) => out.includes('_XEMBED_INFO('), () => true)),
    );
    return found.filter((_, i) => !embedded[i]);
  }

  async viewableWindows(title = TITLE): Promise<string[]> {
    const all = await this.windows(title);
    const states = await Promise.all(all.map((id) => this.mapState(id)));
    return all.filter((_, i) => states[i] === 'IsViewable');
  }

  /** The one window of the title, once it is viewable. */
  async waitForWindow(title = TITLE, timeoutMs = 45_000): Promise<string> {
    let seen = 'no look-up finished';
    return waitUntil(
      async () => {
        const all = await this.windows(title);
        const states = await Promise.all(all.map((id) => this.mapState(id).catch(() => 'gone')));
        seen = all.length ? all.map((id, i) => `${id} ${states[i]}`).join(', ') : 'no such window';
        const viewable = all.filter((_, i) => states[i] === 'IsViewable');
        return viewable.length === 1 ? viewable[0] : undefined;
      },
      () => `one viewable window titled ${title} (last look: ${seen})`,
      timeoutMs,
    );
  }

  /** The window that has the keyboard focus. */
  async focusedWindow(): Promise<string> {
    return (await this.tool('xdotool', ['getwindowfocus'])).trim();
  }

  /** The process that owns a window. */
  async windowPid(id: string): Promise<number> {
    return Number((await this.tool('xdotool', ['getwindowpid', id])).trim());
  }

  async mapState(id: string): Promise<string> {
    const out = await this.tool('xwininfo', ['-id', id]);
    return /Map State:\s+(\w+)/.exec(out)?.[1] ?? 'unknown';
  }

  async waitForMapState(id: string, state: 'IsViewable' | 'IsUnMapped'): Promise<void> {
    await waitUntil(async () => (await this.mapState(id)) === state, `window ${id} to be ${state}`);
  }

  async size(id: string): Promise<{ width: number; height: number }> {
    const out = await this.tool('xwininfo', ['-id', id]);
    return { width: Number(/Width:\s+(\d+)/.exec(out)?.[1]), height: Number(/Height:\s+(\d+)/.exec(out)?.[1]) };
  }

  /** The colour of one pixel of a window's content, as "r,g,b". */
  async pixel(id: string, x: number, y: number): Promise<string> {
    const out = await this.tool('import', ['-window', id, '-crop', `1x1+${x}+${y}`, '-depth', '8', 'txt:-']);
    const match = /\((\d+),(\d+),(\d+)/.exec(out.split('\n')[1] ?? '');
    if (!match) throw new Error(`unexpected pixel dump: ${out}`);
    return `${match[1]},${match[2]},${match[3]}`;
  }

  /** What a window manager sends when the user clicks the close button. */
  async requestClose(id: string): Promise<void> {
    await this.tool(BINARIES.closeRequest, [id]);
  }

  // --- session bus ------------------------------------------------------------------------

  async dbus(dest: string, path: string, method: string, ...args: string[]): Promise<string> {
    return this.tool('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args]);
  }

  private async startKeyringWithoutDefault(): Promise<void> {
    const home = this.home();
    // Not unlocked, in a home without keyrings: no login keyring is made, and no prompter
    // is on the bus to ask for the password of a new one.
    const keyring = track(
      spawn(...endingWithTest('gnome-keyring-daemon', ['--foreground', '--components=secrets']), {
        env: { ...this.env(home), DISPLAY: '' },
        detached: true,
        stdio: ['ignore', 'ignore', 'pipe'],
      }),
      'gnome-keyring-daemon',
    );
    this.groups.push(keyring);
    await waitUntil(async () => {
      const alias = await this.dbus(
        'org.freedesktop.secrets',
        '/org/freedesktop/secrets',
        'org.freedesktop.Secret.Service.ReadAlias',
        'default',
      );
      // The root path stands for "no such collection".
      return alias.includes("objectpath '/'");
    }, 'a Secret Service without a default collection');
  }

  private async startKeyring(): Promise<void> {
    const home = this.home();
    const keyring = track(
      spawn(...endingWithTest('gnome-keyring-daemon', ['--foreground', '--unlock', '--components=secrets']), {
        env: { ...this.env(home), DISPLAY: '' },
        detached: true,
        stdio: ['pipe', 'ignore', 'pipe'],
      }),
      'gnome-keyring-daemon',
    );
    this.groups.push(keyring);
    // The password only unlocks this run's throw-away login keyring.
    const password = randomBytes(16).toString('hex');
    keyring.child.stdin!.end(password);
    this.loginKeyring = { password, home };
    await this.waitForLoginLocked(false);
  }

  private async loginLocked(): Promise<boolean> {
    const locked = await this.dbus(
      'org.freedesktop.secrets',
      LOGIN_COLLECTION,
      'org.freedesktop.DBus.Properties.Get',
      'org.freedesktop.Secret.Collection',
      'Locked',
    );
    return locked.includes('true');
  }

  private async waitForLoginLocked(locked: boolean): Promise<void> {
    await waitUntil(async () => (await this.loginLocked()) === locked, locked ? 'a locked login keyring' : 'an unlocked login keyring');
  }

  /** Locks the login keyring (of the `keyring` bus), as a desktop that logs in without a password finds it. */
  async lockKeyring(): Promise<void> {
    await this.dbus('org.freedesktop.secrets', '/org/freedesktop/secrets', 'org.freedesktop.Secret.Service.Lock', `[objectpath '${LOGIN_COLLECTION}']`);
    await this.waitForLoginLocked(true);
  }

  /**
   * Unlocks the login keyring with its password, the way the log-in's PAM module hands it over:
   * through the daemon's control socket. The Secret Service's own Unlock asks through a prompt,
   * which this desktop has none of.
   */
  async unlockKeyring(): Promise<void> {
    if (!this.loginKeyring) throw new Error('only the keyring bus has a login keyring to unlock');
    const { password, home } = this.loginKeyring;
    const result = await keyringControl(join(home.XDG_RUNTIME_DIR, 'keyring', 'control'), KEYRING_OP_UNLOCK, password);
    if (result !== 0) throw new Error(`the keyring daemon refused the unlock (result ${result})`);
    await this.waitForLoginLocked(false);
  }
}

const LOGIN_COLLECTION = '/org/freedesktop/secrets/collection/login';
const KEYRING_OP_UNLOCK = 1;

/**
 * One request on gnome-keyring-daemon's control socket: a nul byte (the daemon reads the
 * caller's credentials with it), then a packet of big-endian 32-bit fields (the packet's
 * length, the operation, then each text as its length and its bytes). The answer is a packet
 * of its length and the result (0 for done).
 */
function keyringControl(socket: string, operation: number, text: string): Promise<number> {
  const bytes = Buffer.from(text, 'utf8');
  const packet = Buffer.alloc(12 + bytes.length);
  packet.writeUInt32BE(packet.length, 0);
  packet.writeUInt32BE(operation, 4);
  packet.writeUInt32BE(bytes.length, 8);
  bytes.copy(packet, 12);
  return new Promise((resolve, reject) => {
    let answer = Buffer.alloc(0);
    const client = connect(socket, () => client.write(Buffer.concat([Buffer.from([0]), packet])));
    client.setTimeout(10_000, () => client.destroy(new Error(`no answer on ${socket}`)));
    client.on('data', (chunk: Buffer) => {
      answer = Buffer.concat([answer, chunk]);
      if (answer.length >= 8) {
        client.destroy();
        resolve(answer.readUInt32BE(4));
      }
    });
    client.on('error', reject);
    client.on('close', () => reject(new Error(`the keyring daemon closed ${socket} without an answer`)));
  });
}

function killGroup(launched: Launched, signal: NodeJS.Signals = 'SIGTERM'): void {
  const pid = launched.child.pid;
  if (pid === undefined) return;
  try {
    process.kill(-pid, signal);
  } catch {
    // already gone
  }
}

/** The first line `from` writes on `stream`; if none comes, the error tells how the program fared. */
async function firstLine(stream: NodeJS.ReadableStream, what: string, from: Launched): Promise<string> {
  return new Promise<string>((resolve, reject) => {
    let text = '';
    const fail = () => {
      const exit = from.exit();
      const err = tail(from.stderr(), 10);
      reject(new Error(`no ${what}: ${from.name} ${exit ? exitText(exit) : 'still runs'}${err.length ? `; its standard error:\n${err.join('\n')}` : ''}`));
    };
    const timer = setTimeout(fail, 10_000);
    stream.setEncoding('utf8');
    stream.on('data', (chunk: string) => {
      text += chunk;
      const end = text.indexOf('\n');
      if (end >= 0) {
        clearTimeout(timer);
        resolve(text.slice(0, end).trim());
      }
    });
    // The exit status comes a moment after the stream ends (a resolved promise ignores this).
    stream.on('end', () => {
      clearTimeout(timer);
      void Promise.race([from.exited, sleep(2_000)]).then(fail);
    });
  });
}
