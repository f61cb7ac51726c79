// Camera and location in the real shell's window are for the application's own pages: a
// frame of a listed origin is refused even when the page handed it the permissions, and so is
// any document that frame makes. (This machine has no location service and no camera: a
// request that was let through ends in "unavailable" or a missing device, a refused one in
// the refusal.)
import { describe, expect, it } from 'vitest';
import { CONTROLLER_ORIGIN } from '../../support/shellController.js';
import { useShellSuite } from '../../support/shellSuite.ts';
import { sleep } from '../../support/shellDesktop.js';
import { startShell } from '../../support/shellTray.js';

const suite = useShellSuite();

// Asks a document for the location and the camera; a let-through request ends in "asked".
const ASK = `function ask(w) {
  const where = new Promise((resolve) => w.navigator.geolocation.getCurrentPosition(
    () => resolve('asked'), (e) => resolve(e.code === 1 ? 'refused' : 'asked'), { timeout: 5000 }));
  const camera = w.navigator.mediaDevices.getUserMedia({ video: true }).then(
    (stream) => { stream.getTracks().forEach((t) => t.stop()); return 'asked'; },
    (e) => (e.name === 'NotAllowedError' ? 'refused' : 'asked'));
  return Promise.all([where, camera]).then(([location, camera]) => ({ location, camera }));
}`;

describe('device permissions by the asking frame', () => {
  it('keeps the own origin’s grant in any of its documents and refuses frames of other origins, also those handed the permissions', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    // The own page, and a document of the own origin that it makes in a frame: both asked.
    const own = await suite.controller.evaluate(
      `(async () => {
        ${ASK}
        const frame = document.createElement('iframe');
        document.body.append(frame);
        const made = await ask(frame.contentWindow);
        frame.remove();
        return { page: await ask(window), frame: made };
      })()`,
      running.page,
    );
    expect(own).toEqual({ page: { location: 'asked', camera: 'asked' }, frame: { location: 'asked', camera: 'asked' } });

    for (const allow of [null, 'geolocation; camera; microphone']) {
      const since = suite.controller.events.length;
      await suite.controller.evaluate(
        `(() => { const f = document.createElement('iframe'); ${allow ? `f.setAttribute('allow', ${JSON.stringify(allow)});` : ''}` +
          ` f.src = ${JSON.stringify(`${CONTROLLER_ORIGIN}/permission-probe.html`)}; document.body.append(f); return true; })()`,
        running.page,
      );
      const probe = await suite.controller.waitForType('permission-probe', 20_000, since);
      expect(probe, `a frame with allow=${allow}`).toMatchObject({
        origin: CONTROLLER_ORIGIN,
        location: 'refused',
        camera: 'refused',
        madeLocation: 'refused',
        madeCamera: 'refused',
      });
    }
  });

  it('keeps the own pages out of the frames of other origins, where they would bring the grant along', async () => {
    const running = await startShell(suite.desktop, suite.controller, suite.desktop.home());
    const since = suite.controller.events.length;
    const nest = `${CONTROLLER_ORIGIN}/nest.html?to=${encodeURIComponent('app://localhost/index.html')}`;
    await suite.controller.evaluate(
      `(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(nest)}; document.body.append(f); return true; })()`,
      running.page,
    );
    await suite.controller.waitForType('nesting', 20_000, since);
    // Long enough for a page let in to report itself (it does within a fraction of a second).
    await sleep(2_000);
    // The own page reports itself wherever it runs; framed by another origin, it never ran.
    expect(suite.controller.events.slice(since).filter((e) => e.type === 'script')).toEqual([]);
  });
});
