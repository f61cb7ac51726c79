// What each command builds: the build system configured as `make build` configures it (over a
// one-page web export, so no client build is needed), then asked what its targets would run.
import { execFile } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const run = promisify(execFile);
const SOURCE = fileURLToPath(new URL('../..', import.meta.url));

let dir: string;
let build: string;

beforeAll(async () => {
  dir = mkdtempSync(join(tmpdir(), 'op-targets-'));
  build = join(dir, 'build');
  mkdirSync(join(dir, 'web'));
  writeFileSync(join(dir, 'web', 'index.html'), '<!doctype html><title>t</title>\n');
  await run('cmake', ['-S', SOURCE, '-B', build, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=RelWithDebInfo', `-DWEB_BUILD_DIR=${join(dir, 'web')}`]);
});

afterAll(() => rmSync(dir, { recursive: true, force: true }));

/** Every command a build of `target` from nothing runs. */
async function commands(target: string): Promise<string[]> {
  const { stdout } = await run('ninja', ['-C', build, '-t', 'commands', target], { maxBuffer: 64 * 1024 * 1024 });
  return stdout.split('\n').filter(Boolean);
}

/** The targets whose sources those commands compile, and the programs they link. */
async function built(target: string): Promise<{ compiled: Set<string>; linked: Set<string> }> {
  const outputs = (await commands(target)).map((command) => / -o (\S+)/.exec(command)?.[1]).filter((out) => out !== undefined);
  return {
    compiled: new Set(outputs.flatMap((out) => /CMakeFiles\/([^/]+)\.dir\/.*\.o$/.exec(out)?.[1] ?? [])),
    linked: new Set(outputs.filter((out) => !out.endsWith('.o'))),
  };
}

/** Every program the build system knows of. */
async function everyProgram(): Promise<Set<string>> {
  const { stdout } = await run('ninja', ['-C', build, '-t', 'targets', 'all']);
  return new Set(stdout.split('\n').flatMap((line) => /^(\S+): CXX_EXECUTABLE_LINKER_/.exec(line)?.[1] ?? []));
}

describe('the build', () => {
  it('builds by default (make build, make run) the program and what it links, and nothing the tests or benchmarks alone need', async () => {
    expect(await built('all')).toEqual({
      compiled: new Set(['fw_pure', 'fw', 'op_context', 'op_assets', 'op_shell', 'asset-table-gen', 'orvantance-pellit-desktop']),
      linked: new Set(['tools/asset-table-gen', 'bin/orvantance-pellit-desktop']),
    });
  });

  it('builds for the tests every program there is, and for the benchmarks theirs and the program', async () => {
    const programs = await everyProgram();
    expect(programs.size).toBeGreaterThan(10);
    expect((await built('tests')).linked).toEqual(programs);
    const bench = [...(await built('benchmarks')).linked];
    expect(bench).toEqual(expect.arrayContaining(['bin/orvantance-pellit-desktop', ...[...programs].filter((p) => p.startsWith('bench/'))]));
    expect(bench).not.toEqual(expect.arrayContaining(['tests/framework_tests']));
  });
});
