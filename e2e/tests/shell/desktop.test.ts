// The throw-away desktop the shell suites run on: it must not fail a shell for reasons
// of its own, and a wait on it that runs out must say what it saw.
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { BINARIES, TITLE } from '../../support/shellDesktop.ts';
import { useShellSuite } from '../../support/shellSuite.ts';
import { startShell } from '../../support/shellTray.ts';

const suite = useShellSuite('no-secret-service');

describe('the test display', () => {
  it('lets in every client, also one that connects while the last other one leaves', async () => {
    // Short-lived clients side by side, as a shell starting while the previous one ends (or
    // while a look-up of the test ends): each one's connect may fall on the moment the display
    // has no other client. None may be turned away.
    const refused: string[] = [];
    await Promise.all(
      Array.from({ length: 4 }, async () => {
        for (let i = 0; i < 150; i += 1) {
          await suite.desktop.tool('xdpyinfo', ['-queryExtensions']).catch((error: Error) => refused.push(error.message.split('\n')[0]!));
        }
      }),
    );
    expect(refused).toEqual([]);
  });

  it('says, when a wait for a window runs out, how each program fared, which windows there are and what the page did', async () => {
    // One shell that runs with its page, and one that ended at once with a notice.
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    const failed = suite.desktop.launch(BINARIES.failingContext, [], suite.desktop.home());
    await failed.exited;

    const error: Error = await suite.desktop.waitForWindow('No window has this title', 1_000).then(
      () => new Error('a window was found'),
      (e: Error) => e,
    );
    const message = error.message;
    expect(message).toMatch(/^timed out waiting for one viewable window titled No window has this title \(last look: no such window\)/);
    // The programs under test: the one that ended with its status and standard error, the one that runs.
    expect(message).toMatch(new RegExp(`op-shell-failing-context \\[pid ${failed.child.pid}\\] exited with status 101`));
    expect(message).toContain('| failed to create the generated application context: the asset table could not be read');
    expect(message).toMatch(new RegExp(`op-shell-test-page \\[pid ${running.shell.child.pid}\\] running`));
    // The windows with their titles and map states, and the page's last events.
    const windowId = `0x${Number(running.window).toString(16)}`;
    expect(message).toContain(`${windowId} "${TITLE}" IsViewable pid ${running.shell.child.pid}`);
    expect(/\+[\d.]+ s load page (\S+)/.exec(message)?.[1]).toBe(running.page);
    // A screenshot of the display, saved for the run's results.
    const shot = /screenshot of the display :\d+: (\S+\.png)/.exec(message)?.[1];
    expect(shot, message).toContain('build/test-results/');
    expect(existsSync(shot!)).toBe(true);
  });
});
