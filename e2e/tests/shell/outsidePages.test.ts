// Outside pages that a screen of the real web client offers, in the real shell: they open in
// the default browser, also when the page learns the address only from the backend's answer to
// the member's press (the web view opens a new window only during the press itself).
import { describe, expect, it } from 'vitest';
import { waitUntil } from '../../support/shellDesktop.js';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

describe('outside pages in the shell', () => {
  it('opens the verification provider’s page in the default browser once the start has answered, and the screen stays', async () => {
    const { backend, controller, desktop, page } = suite;
    const home = desktop.home();
    const opened = desktop.browserRecorder(home);
    const running = await suite.launch(home);
    await registerThroughUi(page, 'Vera Check');
    await page.waitForText('Meet in real life');
    const playerId = await page.evaluate<string>('localStorage.getItem("op.player.id")');
    // An identity with a picture may be verified.
    await backend.control('PUT', `/players/${playerId}/identities`, [
      { id: 'vera-home', nickname: 'Vera Check', isDefault: true, imageUrl: `${backend.origin}/media/vera.jpg` },
    ]);
    const since = controller.events.length;
    await page.evaluate("window.__e2e.afterAnswer(() => location.assign('/account/verify'))");
    const load = await controller.waitForType('load', undefined, since);
    await page.waitForText('Start verification');

    // The member's own click, as the window gets it.
    const at = await page.evaluate<[number, number]>(
      '(async () => { const b = await window.__e2e.waitFor(() => [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "Start verification" && !x.disabled), "an enabled start"); b.scrollIntoView({ block: "center" }); const r = b.getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()',
    );
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(at[0]), String(at[1]), 'click', '1']);
    const provider = await waitUntil(
      () => opened().find((address) => address.startsWith('https://verify.vantory.test/session/')),
      () => `the provider's page in the default browser (opened: ${JSON.stringify(opened())})`,
    );
    expect(opened()).toEqual([provider]);
    // The screen stays where it was, now waiting for the check.
    await page.waitForText('Check for the result');
    expect(await page.evaluate('location.pathname')).toBe('/account/verify');
    expect(controller.eventsOf('script').filter((e) => e.page !== load.page && controller.events.indexOf(e) > controller.events.indexOf(load))).toEqual([]);
  });
});
