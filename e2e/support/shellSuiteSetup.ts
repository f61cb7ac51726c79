// Setup of every end-to-end file: a shell suite holds the machine's shell-port lock
// for its whole run (see shellPortLock.ts).
import { existsSync } from 'node:fs';
import { afterAll, beforeAll } from 'vitest';
import { holdShellPorts } from './shellPortLock.ts';

let release: (() => void) | null = null;

// eslint-disable-next-line no-empty-pattern -- the runner hands the file over as the second argument only
beforeAll(async ({}, file) => {
  if (!('filepath' in file) || !/[\\/]tests[\\/]shell[\\/]/.test(String(file.filepath))) return;
  // Said before any wait, and once: a launch of a program that is not there would never end.
  const { BINARIES, BUILD_DIR } = await import('./shellDesktop.ts');
  const missing = Object.values(BINARIES).filter((binary) => !existsSync(binary));
  if (missing.length > 0) {
    throw new Error(
      `the shell suites need the program and the test programs: ${missing.join(', ')} ${missing.length === 1 ? 'is' : 'are'} not built; ` +
        `\`make build\` builds the program, \`cmake --build ${BUILD_DIR} --target tests\` the test programs (\`make test\` does both before it runs the suites)`,
    );
  }
  release = await holdShellPorts();
}, 30 * 60_000);

afterAll(() => {
  release?.();
  release = null;
});
