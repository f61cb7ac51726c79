// The throw-away desktop the shell suites run on: it must not fail a shell for reasons
// of its own, and a wait on it that runs out must say what it saw.
import { spawn } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, expect, it } from 'vitest';
import { BINARIES, descendantProcesses, TITLE, waitUntil } from '../../support/shellDesktop.ts';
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

describe('a test process that is killed', () => {
  it('takes its display, bus, keyring and test backend with it', async () => {
    // A run stopped from outside (a time-out, Ctrl-C, the machine's out-of-memory killer) never
    // reaches its after-hooks; what it started must not stay behind holding the backend's port.
    const support = new URL('../../support/', import.meta.url).pathname;
    const child = spawn(
      process.execPath,
      [
        '--import',
        createRequire(import.meta.url).resolve('tsx'),
        '--input-type=module',
        '-e',
        `const { Desktop } = await import(${JSON.stringify(`${support}shellDesktop.ts`)});
         const { startTestBackend } = await import(${JSON.stringify(`${support}testBackend.ts`)});
         const desktop = await Desktop.start('keyring');
         await startTestBackend(0);
         console.log('ready ' + JSON.stringify(desktop.root));
         setInterval(() => {}, 1000);`,
      ],
      { stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let started: { pid: number; name: string }[] = [];
    let root: string | undefined;
    try {
      await new Promise<void>((resolve, reject) => {
        child.stdout!.on('data', (chunk: Buffer) => {
          const ready = /^ready (.*)$/m.exec(chunk.toString());
          if (!ready) return;
          root = JSON.parse(ready[1]!) as string;
          resolve();
        });
        child.once('exit', (code) => reject(new Error(`the test process ended at start (${code})`)));
      });
      const children = () => descendantProcesses(child.pid!).slice(1);
      started = await waitUntil(() => {
        const now = children();
        return ['Xvfb', 'dbus-daemon', 'gnome-keyring-d', 'node'].every((name) => now.some((p) => p.name === name)) && now;
      }, () => `the display, bus, keyring and backend among the test process's own (${children().map((p) => p.name).join(', ')})`);

      child.kill('SIGKILL');
      const left = await waitUntil(
        async () => (started.every((p) => !existsSync(`/proc/${p.pid}`)) ? 'none' : undefined),
        'every process the killed test started to end',
        10_000,
      ).catch(() => started.filter((p) => existsSync(`/proc/${p.pid}`)).map((p) => p.name));
      expect(left).toBe('none');
    } finally {
      child.kill('SIGKILL');
      // On a failure, what stayed behind must not disturb the next tests.
      for (const p of started) {
        try {
          process.kill(p.pid, 'SIGKILL');
        } catch {
          // Ended, as it should.
        }
      }
      if (root) rmSync(root, { recursive: true, force: true });
    }
  });
});

