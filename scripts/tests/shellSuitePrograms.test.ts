// A shell suite run after `make build` alone, which leaves the test programs out.
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, expect, it } from 'vitest';

const ROOT = fileURLToPath(new URL('../..', import.meta.url));
const dir = mkdtempSync(join(tmpdir(), 'op-shell-programs-'));
afterAll(() => rmSync(dir, { recursive: true, force: true }));

it('a shell suite without the test programs fails at once, naming what is missing and how to build it', async () => {
  // The program is there, as `make build` leaves it; the test programs are not.
  mkdirSync(join(dir, 'bin'));
  writeFileSync(join(dir, 'bin', 'orvantance-pellit-desktop'), '');
  const suite = spawn('npx', ['vitest', 'run', '--config', 'e2e/vitest.config.ts', 'tests/shell/outsidePages.test.ts'], {
    cwd: ROOT,
    env: { ...process.env, OP_BUILD_DIR: dir },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let output = '';
  suite.stdout.setEncoding('utf8').on('data', (chunk: string) => (output += chunk));
  suite.stderr.setEncoding('utf8').on('data', (chunk: string) => (output += chunk));
  // A suite that waits instead is ended with everything it started.
  const timer = setTimeout(() => process.kill(-suite.pid!, 'SIGKILL'), 40_000);
  const [code, signal] = await new Promise<[number | null, string | null]>((resolve) => suite.once('exit', (...end) => resolve(end)));
  clearTimeout(timer);
  expect({ code, signal }).toEqual({ code: 1, signal: null });
  const said = /the shell suites need the program and the test programs: (.*) are not built; `make build` builds the program, `cmake --build \S+ --target tests` the test programs/.exec(output);
  expect(said?.[1]?.split(', ').map((path) => path.slice(dir.length + 1))).toEqual([
    'tests/op-shell-test-page',
    'tests/op-shell-web-e2e',
    'tests/op-shell-failing-context',
    'tests/op-sni-watcher',
    'tests/op-x-close-request',
  ]);
});
