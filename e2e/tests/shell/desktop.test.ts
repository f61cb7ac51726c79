// The throw-away desktop the shell suites run on: it must not fail a shell for reasons
// of its own.
import { describe, expect, it } from 'vitest';
import { useShellSuite } from '../../support/shellSuite.ts';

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
});
