// Setup of every end-to-end file: a shell suite holds the machine's shell-port lock
// for its whole run (see shellPortLock.ts).
import { afterAll, beforeAll } from 'vitest';
import { holdShellPorts } from './shellPortLock.ts';

let release: (() => void) | null = null;

// eslint-disable-next-line no-empty-pattern -- the runner hands the file over as the second argument only
beforeAll(async ({}, file) => {
  if (!('filepath' in file) || !/[\\/]tests[\\/]shell[\\/]/.test(String(file.filepath))) return;
  release = await holdShellPorts();
}, 30 * 60_000);

afterAll(() => {
  release?.();
  release = null;
});
