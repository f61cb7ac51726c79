// One desktop and page controller for a test file of the real shell.
import { afterAll, afterEach, beforeAll } from 'vitest';
import { ShellController } from './shellController.js';
import { Desktop, type BusKind } from './shellDesktop.js';

export interface ShellSuite {
  desktop: Desktop;
  controller: ShellController;
}

/**
 * Starts a desktop (with the given bus) and a page controller before the file's tests and stops
 * them after. After each test the controller forgets what it saw and, unless `keepShells`, every
 * shell a test started is ended. The fields are there once the file's tests (and its later
 * `beforeAll` hooks) run.
 */
export function useShellSuite(bus: BusKind = 'keyring', { keepShells = false }: { keepShells?: boolean } = {}): ShellSuite {
  const suite = {} as ShellSuite;
  beforeAll(async () => {
    suite.desktop = await Desktop.start(bus);
    suite.controller = await ShellController.start();
  });
  afterAll(async () => {
    await suite.controller?.close();
    await suite.desktop?.stop();
  });
  afterEach(async () => {
    if (!keepShells) await suite.desktop.endShells();
    suite.controller.reset();
  });
  return suite;
}
