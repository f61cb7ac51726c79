// The Makefile's build of the web client against a change of a build setting, in a copy
// of the Makefile beside stand-ins for npm and CMake that note how they were called.
import { execFile } from 'node:child_process';
import { copyFileSync, chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DEFAULT_PINNED_BARCODE_KEYS } from '../../web/codes/pinnedKeys.ts';

const run = promisify(execFile);
const MAKEFILE = fileURLToPath(new URL('../../Makefile', import.meta.url));
const SETTINGS = ['API_BASE_URL', 'PINNED_BARCODE_KEYS', 'AUTHENTICATOR_ENTE_URL', 'AUTHENTICATOR_GOOGLE_URL'];

let tree: string;

function executable(path: string, text: string): void {
  writeFileSync(path, text);
  chmodSync(path, 0o755);
}

beforeAll(() => {
  tree = mkdtempSync(join(tmpdir(), 'op-make-'));
  copyFileSync(MAKEFILE, join(tree, 'Makefile'));
  for (const folder of ['scripts', 'web', 'tools']) mkdirSync(join(tree, folder));
  executable(join(tree, 'scripts', 'bootstrap.sh'), '#!/bin/sh\n');
  copyFileSync(fileURLToPath(new URL('../web-build-summary.mjs', import.meta.url)), join(tree, 'scripts', 'web-build-summary.mjs'));
  writeFileSync(join(tree, 'web', 'main.ts'), 'export {};\n');
  writeFileSync(join(tree, 'package-lock.json'), '{}\n');
  // The web build: notes the settings it saw, and fails for a refused value as the real one does.
  executable(
    join(tree, 'tools', 'npm'),
    `#!/bin/sh
printf 'API_BASE_URL=%s PINNED_BARCODE_KEYS=%s AUTHENTICATOR_ENTE_URL=%s AUTHENTICATOR_GOOGLE_URL=%s OP_TALK_FAKES=%s OP_WEB_OUT_DIR=%s\\n' \\
  "$API_BASE_URL" "$PINNED_BARCODE_KEYS" "$AUTHENTICATOR_ENTE_URL" "$AUTHENTICATOR_GOOGLE_URL" "\${OP_TALK_FAKES-unset}" "\${OP_WEB_OUT_DIR-unset}" >> web-builds.log
case "$API_BASE_URL" in http://refused*) echo "API_BASE_URL refused" >&2; exit 1;; esac
mkdir -p web-build/assets && echo 'console.log(1)' > web-build/assets/entry.js
echo '<script type="module" src="/assets/entry.js"></script>' > web-build/index.html
# The bundler's list of what it wrote.
for n in 1 2 3; do echo "../web-build/assets/chunk-$n.js 1.00 kB"; done
`,
  );
  executable(join(tree, 'tools', 'cmake'), '#!/bin/sh\necho "$*" >> cmake.log\n');
});

afterAll(() => rmSync(tree, { recursive: true, force: true }));

/** `make build` with exactly these build settings; the web builds it made, with what each saw. */
async function build(settings: Record<string, string> = {}, extra: Record<string, string> = {}): Promise<{ ok: boolean; webBuilds: string[] }> {
  const log = join(tree, 'web-builds.log');
  const before = existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean).length : 0;
  const env: NodeJS.ProcessEnv = { PATH: `${join(tree, 'tools')}:${process.env.PATH}`, HOME: tree, ...settings, ...extra };
  const ok = await run('make', ['--no-print-directory', 'build'], { cwd: tree, env }).then(
    () => true,
    () => false,
  );
  const lines = existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : [];
  return { ok, webBuilds: lines.slice(before) };
}

function saw(settings: Record<string, string>): string {
  return `${SETTINGS.map((name) => `${name}=${settings[name] ?? ''}`).join(' ')} OP_TALK_FAKES=unset OP_WEB_OUT_DIR=unset`;
}

describe('make build after a change of a build setting', () => {
  it('rebuilds the web client with the new value of each setting, and only when a value changed', async () => {
    expect((await build()).webBuilds).toEqual([saw({})]);
    expect((await build()).webBuilds).toEqual([]);

    const values: Record<string, string> = {
      API_BASE_URL: 'http://127.0.0.1:9911',
      PINNED_BARCODE_KEYS: `op-next:04${'ab'.repeat(64)}`,
      AUTHENTICATOR_ENTE_URL: 'https://ente.example/get',
      AUTHENTICATOR_GOOGLE_URL: 'https://google.example/get, with a comma',
    };
    const now: Record<string, string> = {};
    for (const name of SETTINGS) {
      now[name] = values[name]!;
      expect((await build(now)).webBuilds, name).toEqual([saw(now)]);
      expect((await build(now)).webBuilds, `${name} again`).toEqual([]);
    }
    // Back to the defaults: the export built for the other values is not kept.
    expect((await build()).webBuilds).toEqual([saw({})]);
    // The shell is configured at every build, so CMake reads API_BASE_URL anew each time.
    expect(readFileSync(join(tree, 'cmake.log'), 'utf8')).toContain('-S . -B build');
  });

  it('builds the client again when the export was made outside this build, with settings it did not keep', async () => {
    const ours = { API_BASE_URL: 'http://127.0.0.1:9921' };
    const theirs = { API_BASE_URL: 'http://127.0.0.1:9922' };
    await build(ours);
    expect((await build(ours)).webBuilds).toEqual([]);
    // `npm run build` straight away, as the bench notes do, for another backend.
    await run(join(tree, 'tools', 'npm'), ['run', 'build'], { cwd: tree, env: { ...process.env, ...theirs } });
    expect((await build(ours)).webBuilds).toEqual([saw(ours)]);
    // Another build folder's make builds the one export for its own settings.
    expect((await build(theirs, { BUILD_DIR: 'build-other' })).webBuilds).toEqual([saw(theirs)]);
    expect((await build(ours)).webBuilds).toEqual([saw(ours)]);
    expect((await build(ours)).webBuilds).toEqual([]);
  });

  it('keeps failing for a refused value instead of keeping the export built for the earlier one', async () => {
    const refused = { API_BASE_URL: 'http://refused.example' };
    expect(await build(refused)).toEqual({ ok: false, webBuilds: [saw(refused)] });
    expect(await build(refused)).toEqual({ ok: false, webBuilds: [saw(refused)] });
    expect((await build()).ok).toBe(true);
  });

  it('says in one line what the web build made, and keeps the bundler\'s list in the log; a failure shows the end of it', async () => {
    const env = { PATH: `${join(tree, 'tools')}:${process.env.PATH}`, HOME: tree, API_BASE_URL: 'http://127.0.0.1:9931' };
    const { stdout } = await run('make', ['--no-print-directory', 'build'], { cwd: tree, env });
    expect(stdout).toMatch(/^web client: 2 files, 0\.0 MB; the first screen loads \d+ bytes of scripts and style sheets \(brotli\); every file is listed in build\/web-build\.log\n$/);
    expect(readFileSync(join(tree, 'build', 'web-build.log'), 'utf8')).toContain('chunk-3.js');

    const failed = await run('make', ['--no-print-directory', 'build'], { cwd: tree, env: { ...env, API_BASE_URL: 'http://refused.example' } }).catch((e: { stderr: string }) => e);
    expect('stderr' in failed && failed.stderr).toMatch(/API_BASE_URL refused\nthe web client did not build \(all of it: build\/web-build\.log\)/);
  });

  it('builds the product client without the end-to-end stand-ins whatever the environment says', async () => {
    const changed = { API_BASE_URL: 'http://127.0.0.1:9912' };
    expect((await build(changed, { OP_TALK_FAKES: '1', OP_WEB_OUT_DIR: join(tree, 'elsewhere') })).webBuilds).toEqual([saw(changed)]);
  });
});

describe('the web client build for a backend', () => {
  const CONFIG = fileURLToPath(new URL('../../web/vite.config.ts', import.meta.url));
  // A deployment's key: any point of the curve does for the build.
  const KEY = `prod-1:${DEFAULT_PINNED_BARCODE_KEYS[0]?.publicKey}`;

  /** Reads the web build's config with these settings, as `npm run build` does. */
  async function configure(settings: Record<string, string>): Promise<string> {
    const { loadConfigFromFile } = await import('vite');
    const saved = { API_BASE_URL: process.env.API_BASE_URL, PINNED_BARCODE_KEYS: process.env.PINNED_BARCODE_KEYS };
    delete process.env.API_BASE_URL;
    delete process.env.PINNED_BARCODE_KEYS;
    Object.assign(process.env, settings);
    try {
      const loaded = await loadConfigFromFile({ command: 'build', mode: 'production' }, CONFIG, undefined, 'silent');
      return String((loaded?.config.define as Record<string, string>).__OP_PINNED_BARCODE_KEYS__);
    } finally {
      for (const [name, value] of Object.entries(saved)) {
        if (value === undefined) delete process.env[name];
        else process.env[name] = value;
      }
    }
  }

  it('fails for a deployment backend without its code-signing keys, and takes the test key only for a test backend', async () => {
    await expect(configure({ API_BASE_URL: 'https://api.example.org' })).rejects.toThrow(/PINNED_BARCODE_KEYS must name the code-signing keys of the backend at https:\/\/api\.example\.org/);
    expect(await configure({ API_BASE_URL: 'https://api.example.org', PINNED_BARCODE_KEYS: KEY })).toContain('"prod-1"');
    expect(await configure({ API_BASE_URL: 'http://localhost:9911' })).toContain('"op-test-1"');
    expect(await configure({})).toContain('"op-test-1"');
  });
});
