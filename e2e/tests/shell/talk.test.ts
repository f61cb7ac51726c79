// The talk area of the real web client in the real shell, under Xvfb. This web view has no
// WebRTC: conversations open in text, voice and video say plainly that they are not there,
// and nothing of it reaches the console as an error.
import { mkdirSync, readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { REPO_ROOT, waitUntil } from '../../support/shellDesktop.js';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

/** A file of that name anywhere under the folder, or undefined. */
function findFile(folder: string, name: string): string | undefined {
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    if (entry.isFile() && entry.name === name) return join(entry.parentPath, entry.name);
  }
  return undefined;
}

describe('talk in the shell', () => {
  it('opens a circle conversation in text, with voice and video not offered in this window', async () => {
    const { backend, controller, desktop, page } = suite;
    const home = desktop.home();
    const running = await suite.launch(home);
    await registerThroughUi(page, 'Shell Talker');
    await page.waitForText('Meet in real life');
    const playerId = await page.evaluate<string>('localStorage.getItem("op.player.id")');
    await backend.control('POST', '/circles', { name: 'Night Owls', type: 'FriendGroup', members: [{ playerId, role: 'Owner' }] });
    // A new page life loads the member's circles, the new one among them.
    const since = controller.events.length;
    // Once the answer to this call has left: the page goes.
    await page.evaluate('window.__e2e.afterAnswer(() => location.reload())');
    const reloaded = await controller.waitForType('load', undefined, since);
    await page.waitForText('Meet in real life');

    expect(await page.evaluate('typeof RTCPeerConnection')).toBe('undefined');
    await page.press('Chat');
    await page.waitForPath('/talk/pick');
    // While the talk connection is made the member is not held there: a real click on the way
    // back leaves, and the area can be opened again.
    expect(await page.text()).not.toContain('Chat with...');
    const back = await page.evaluate<[number, number] | null>(
      '(() => { const b = document.querySelector("button[aria-label=Back]"); if (!b) return null; const r = b.getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()',
    );
    expect(back).not.toBeNull();
    await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(back?.[0]), String(back?.[1]), 'click', '1']);
    await page.waitForText('Meet in real life');
    await page.press('Chat');
    await page.waitForPath('/talk/pick');
    // The talk area waits for the talk connection; no chat service is reachable from here, so
    // it gives up (within our own limit) and the screens go on without it.
    await controller.evaluate('window.__e2e.waitForText("Chat with...", 45000)', undefined, 50_000);
    await page.waitForText('Night Owls');
    await page.evaluate('[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Night Owls")).click()');
    await page.waitForPath('/talk/conversation');
    await page.waitForText('Could not connect to the chat service.');
    await page.waitForText('Voice and video are not available in this window.');
    await page.waitForText('Night Owls');

    const chips = await page.evaluate<Array<{ name: string; checked: string | null; disabled: boolean }>>(
      '[...document.querySelectorAll("[role=radio]")].map((b) => ({ name: b.textContent.trim(), checked: b.getAttribute("aria-checked"), disabled: b.disabled }))',
    );
    expect(chips).toEqual([
      { name: 'Chat', checked: 'true', disabled: false },
      { name: 'Voice', checked: 'false', disabled: true },
      { name: 'Video', checked: 'false', disabled: true },
    ]);
    expect(new URL(`app://localhost${await page.evaluate<string>('location.pathname + location.search')}`).searchParams.get('kind')).toBe('Circle');

    mkdirSync(join(REPO_ROOT, 'build', 'screenshots'), { recursive: true });
    await desktop.tool('import', ['-window', running.window, join(REPO_ROOT, 'build', 'screenshots', 'shell-talk.png')]);

    // The record of the conversation, down to its document, saved by the web view's download.
    await page.press('New conversation');
    await page.waitForText('in progress since');
    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ id: string }>;
    await backend.control('POST', `/talk/sessions/${record?.id}/transcript`, { name: 'Shell Talker', mode: 'Text', text: 'Hello from the shell' });
    await page.press('End');
    await page.fill('Name', 'Shell plans');
    await page.press('End it');
    await page.press('Open the record');
    await page.waitForText('Hello from the shell');
    await page.press('Save as a document');
    const saved = await waitUntil(async () => findFile(home.HOME, 'Shell plans.html'), 'the saved document');
    expect(readFileSync(saved, 'utf8')).toContain('Hello from the shell');
    expect(controller.eventsOf('console-error').filter((e) => e.page === running.page || e.page === reloaded.page)).toEqual([]);
  }, 120_000);
});
