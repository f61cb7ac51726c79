// `make run`'s script with a stand-in program in place of the desktop one and the real
// test backend, on a free port named by API_BASE_URL the way a build names it.
import { spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { connect, createServer, type Server } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

const RUN = fileURLToPath(new URL('../run.sh', import.meta.url));

let dir: string;
let port: number;
const started: ChildProcess[] = [];
const servers: Server[] = [];

async function freePort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port: free } = probe.address() as { port: number };
  await new Promise((resolve) => probe.close(resolve));
  return free;
}

/** Whether something accepts connections on the port now. */
async function answers(on: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect(on, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

/**
 * The stand-in program: notes whether the backend answered and with what it was started,
 * then ends with `status` once the test lets it (`letProgramEnd`), or stays until it is
 * ended when `status` is 'stay'.
 */
function standIn(status: number | 'stay'): void {
  const bin = join(dir, 'build', 'bin');
  mkdirSync(bin, { recursive: true });
  const program = join(bin, 'orvantance-pellit-desktop');
  writeFileSync(
    program,
    `#!/usr/bin/env bash
echo "$$" > '${dir}/program.pid'
echo "$*" > '${dir}/program.args'
if (exec 3<>/dev/tcp/127.0.0.1/${port}) 2>/dev/null; then echo yes; else echo no; fi > '${dir}/program.saw-backend'
${status === 'stay' ? 'exec sleep 120' : `while [ ! -e '${dir}/program.end' ]; do sleep 0.05; done
exit ${status}`}
`,
  );
  chmodSync(program, 0o755);
}

function letProgramEnd(): void {
  writeFileSync(join(dir, 'program.end'), '');
}

/** Where a run keeps the test backend's state for the test's port. */
function stateFile(): string {
  return join(dir, 'data', 'orvantance-pellit', `test-backend-${port}.json`);
}

/** A call of the member API on the backend the run started. */
async function api(method: string, path: string, token: string | null, body?: unknown): Promise<{ status: number; body: any }> {
  const res = await fetch(`http://127.0.0.1:${port}/api/mobile/${path}`, {
    method,
    headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await res.text();
  return { status: res.status, body: text === '' ? {} : JSON.parse(text) };
}

/** What a member sees of themselves, their connections and their circles. */
async function seenBy(token: string) {
  const [status, connections, circles] = await Promise.all([api('GET', 'status', token), api('GET', 'connections', token), api('GET', 'circles', token)]);
  return { status, connections, circles };
}

/** Every process below `root` now (children, theirs, and so on), from /proc. */
function descendants(root: number): number[] {
  const parents = new Map<number, number>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      // The parent is the second field after the command name, which may hold spaces and parentheses.
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      parents.set(Number(name), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // ended meanwhile
    }
  }
  const found: number[] = [];
  const queue = [root];
  while (queue.length > 0) {
    const parent = queue.shift()!;
    for (const [pid, ppid] of parents) {
      if (ppid === parent && !found.includes(pid)) {
        found.push(pid);
        queue.push(pid);
      }
    }
  }
  return found;
}

/** The command lines of those of `pids` that still run (a zombie has ended: it only waits to be reaped). */
function stillRunning(pids: number[]): string[] {
  return pids.flatMap((pid) => {
    try {
      const state = readFileSync(`/proc/${pid}/stat`, 'utf8');
      if (state.slice(state.lastIndexOf(')') + 2).startsWith('Z')) return [];
      return [readFileSync(`/proc/${pid}/cmdline`, 'utf8').replaceAll('\0', ' ').trim()];
    } catch {
      return [];
    }
  });
}

/** Once the program runs against its backend: every process the script started by then, the server among them. */
async function startedBy(child: ChildProcess): Promise<number[]> {
  await until(() => existsSync(join(dir, 'program.saw-backend')), 'the program');
  const pids = descendants(child.pid!);
  try {
    // The server itself runs under tsx, a child of a child of npm.
    expect(stillRunning(pids).join('\n')).toContain('src/main.ts');
    expect(pids).toContain(Number(readFileSync(join(dir, 'program.pid'), 'utf8')));
  } catch (failure) {
    // The run would wait for good: end it, so the test reports the failure.
    process.kill(-child.pid!, 'SIGKILL');
    throw failure;
  }
  return pids;
}

interface Ran {
  code: number | null;
  signal: NodeJS.Signals | null;
  stderr: string;
}

function run(
  args: string[] = [],
  { apiBaseUrl = `http://127.0.0.1:${port}`, whenStarted }: { apiBaseUrl?: string; whenStarted?: (child: ChildProcess) => void } = {},
): Promise<Ran> {
  const child = spawn(RUN, args, {
    // The backend's state file goes to the test's own data folder, never the user's.
    env: { ...process.env, API_BASE_URL: apiBaseUrl, BUILD_DIR: join(dir, 'build'), XDG_DATA_HOME: join(dir, 'data') },
    stdio: ['ignore', 'ignore', 'pipe'],
    detached: true,
  });
  started.push(child);
  let stderr = '';
  child.stderr!.setEncoding('utf8').on('data', (chunk: string) => (stderr += chunk));
  whenStarted?.(child);
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal, stderr })));
}

async function until(probe: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (!(await probe())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

beforeEach(async () => {
  dir = mkdtempSync(join(tmpdir(), 'op-run-'));
  port = await freePort();
});

afterEach(async () => {
  for (const child of started.splice(0)) {
    try {
      process.kill(-child.pid!, 'SIGKILL');
    } catch {
      // ended already
    }
  }
  for (const server of servers.splice(0)) await new Promise((resolve) => server.close(resolve));
  rmSync(dir, { recursive: true, force: true });
});

describe('make run', () => {
  it('starts the test backend for the program, passes its arguments and status on, and leaves nothing running', async () => {
    standIn(3);
    let pids: Promise<number[]> | undefined;
    const ran = await run(['orvantancepellit://join/ABC'], {
      whenStarted: (child) => {
        pids = startedBy(child).finally(letProgramEnd);
      },
    });
    expect(ran.code).toBe(3);
    expect(stillRunning(await pids!)).toEqual([]);
    expect(readFileSync(join(dir, 'program.saw-backend'), 'utf8')).toBe('yes\n');
    expect(readFileSync(join(dir, 'program.args'), 'utf8')).toBe('orvantancepellit://join/ABC\n');
    expect(ran.stderr).toBe(
      `run: the test backend keeps its members, their sign-ins and all they made in ${stateFile()}; to start afresh, remove that file while nothing runs\n`,
    );
    // The server itself, not only the npm process that started it.
    expect(await answers(port)).toBe(false);
  });

  it.each([
    ['SIGTERM', 'the script', 143],
    ['SIGINT', 'the script', 130],
    // Ctrl-C in a terminal: the whole foreground process group gets it.
    ['SIGINT', 'its process group', 130],
  ] as const)('ends the program and the backend when %s reaches %s', async (signal, target, status) => {
    standIn('stay');
    let pids: Promise<number[]> | undefined;
    const ran = await run([], {
      whenStarted: (child) => {
        pids = startedBy(child);
        void pids.then(() => process.kill(target === 'the script' ? child.pid! : -child.pid!, signal));
      },
    });
    expect(ran.code).toBe(status);
    const program = Number(readFileSync(join(dir, 'program.pid'), 'utf8'));
    expect(alive(program)).toBe(false);
    expect(stillRunning(await pids!)).toEqual([]);
    expect(await answers(port)).toBe(false);
  });

  it.each([
    ['the program quits', false],
    ['the backend was killed in the middle of the run', true],
  ])('keeps the members from one run to the next when %s', async (_how, killed) => {
    standIn(0);
    let member: { token: string; playerId: string } | undefined;
    let before: Awaited<ReturnType<typeof seenBy>> | undefined;
    const first = await run([], {
      whenStarted: (child) => {
        void (async () => {
          const pids = await startedBy(child);
          const join = async (nickname: string) => {
            const made = (await api('POST', 'register', null, { nickname, deviceId: `device-${nickname}` })).body;
            const [identity] = (await api('GET', 'identities', made.token)).body as Array<{ id: string }>;
            return { token: String(made.token), playerId: String(made.uniquePlayerId), identityId: identity!.id };
          };
          const ann = await join('Ann Arbor');
          const bo = await join('Bo Bolton');
          const circle = (await api('POST', 'circles', ann.token, { name: 'Rowers', type: 'FriendGroup', visibility: 'Public', identityId: ann.identityId })).body;
          await api('POST', `circles/${circle.id}/join`, bo.token, { identityId: bo.identityId });
          const asked = (await api('POST', 'connections/request', ann.token, { targetPlayerId: bo.playerId, identityId: ann.identityId })).body;
          await api('POST', `connections/${asked.id}/accept`, bo.token, { identityId: bo.identityId });
          member = ann;
          before = await seenBy(ann.token);
          if (killed) {
            // Once the file has the connection in it, nothing is left to a clean stop.
            await until(() => existsSync(stateFile()) && readFileSync(stateFile(), 'utf8').includes(asked.id), 'the state file');
            const server = pids.find((pid) => stillRunning([pid]).join().includes('src/main.ts'));
            process.kill(server!, 'SIGKILL');
          }
        })().finally(letProgramEnd);
      },
    });
    expect(first.code).toBe(0);
    expect(before?.connections.body.items).toHaveLength(1);
    expect(before?.circles.body.items).toHaveLength(1);

    rmSync(join(dir, 'program.end'));
    rmSync(join(dir, 'program.saw-backend'));
    let after: Awaited<ReturnType<typeof seenBy>> | undefined;
    const second = await run([], {
      whenStarted: (child) => {
        void startedBy(child)
          .then(async () => (after = await seenBy(member!.token)))
          .finally(letProgramEnd);
      },
    });
    expect(second.code).toBe(0);
    // Still signed in, with the same people and circles.
    expect(after).toEqual(before);
    expect(after?.status.status).toBe(200);
  });

  it('says on standard error that it uses a backend it did not start, and leaves that one running', async () => {
    const other = createServer((socket) => socket.end());
    servers.push(other);
    await new Promise<void>((resolve) => other.listen(port, '127.0.0.1', resolve));
    standIn(0);
    letProgramEnd();
    const ran = await run();
    expect(ran.code).toBe(0);
    expect(ran.stderr).toMatch(new RegExp(`^run: something already answers on 127\\.0\\.0\\.1:${port}; the program uses that backend, which this run did not start`));
    expect(readFileSync(join(dir, 'program.saw-backend'), 'utf8')).toBe('yes\n');
    expect(other.listening).toBe(true);
  });

  it('starts no backend for a client built for an outside backend, and says so', async () => {
    standIn(0);
    letProgramEnd();
    const ran = await run([], { apiBaseUrl: 'https://api.example.org' });
    expect(ran.code).toBe(0);
    expect(ran.stderr).toBe('run: the program talks to https://api.example.org; no test backend is started\n');
    expect(readFileSync(join(dir, 'program.saw-backend'), 'utf8')).toBe('no\n');
  });
});

describe('the test backend of a run', () => {
  it('leaves the state file alone when its port is taken, as by a second run started at the same moment', async () => {
    const other = createServer((socket) => socket.end());
    servers.push(other);
    await new Promise<void>((resolve) => other.listen(port, '127.0.0.1', resolve));
    mkdirSync(join(dir, 'data', 'orvantance-pellit'), { recursive: true });
    // The run that holds the port may yet set it aside itself: the other must not get there first.
    writeFileSync(stateFile(), '{"version":1,"slices":{"auth":');
    const backend = spawn('npm', ['--prefix', fileURLToPath(new URL('../../test-backend', import.meta.url)), '--silent', 'start'], {
      env: { ...process.env, PORT: String(port), OP_TEST_BACKEND_STATE: stateFile() },
      stdio: 'ignore',
      detached: true,
    });
    started.push(backend);
    const code = await new Promise((resolve) => backend.once('exit', resolve));
    expect(code).not.toBe(0);
    expect(readdirSync(join(dir, 'data', 'orvantance-pellit'))).toEqual([`test-backend-${port}.json`]);
  });
});
