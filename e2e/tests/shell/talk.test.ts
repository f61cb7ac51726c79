// The talk area of the real web client in the real shell, under Xvfb. This web view has no
// WebRTC and no chat service can be reached from it: conversations open as chats whatever mode
// was asked, a failed connection stays failed until the member tries again, the records never
// wait for it, and nothing of it reaches the console as an error.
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
  it('opens a circle conversation as a chat, keeps a failed connection failed, shows the records at once and loads no talk libraries at start', async () => {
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
    const requests = async (path: string) => ((await backend.control('GET', '/requests')) as Array<{ path: string; body: unknown }>).filter((r) => r.path === path);

    // The records are the backend's alone: they show at once, while the chat connection that
    // opening the area asks for is still being tried (no chat service is reachable from here).
    await page.press('Your conversations');
    await page.waitForPath('/talk/sessions');
    await page.waitForText('No conversations yet.');
    await waitUntil(async () => (await requests('/api/mobile/talk/token')).length > 0 || undefined, 'the talk connection to be asked for');
    await page.press('Back');
    await page.waitForText('Meet in real life');

    await page.press('Chat');
    await page.waitForPath('/talk/pick');
    // Whether the talk connection is still being made or has failed already (no chat service
    // answers from here, and a refused connection fails at once), the member is not held
    // there: a real click on the way back leaves, and the area can be opened again.
    const aim = async () => {
      const back = await page.evaluate<[number, number] | null>(
        '(() => { const b = document.querySelector("button[aria-label=Back]"); if (!b) return null; window.__aimedAt = b; const r = b.getBoundingClientRect(); return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()',
      );
      expect(back).not.toBeNull();
      await desktop.tool('xdotool', ['mousemove', '--window', running.window, String(back?.[0]), String(back?.[1]), 'click', '1']);
    };
    await aim();
    const left = await page.evaluate<boolean>('window.__e2e.waitForText("Meet in real life", 5000).then(() => true, () => false)');
    if (!left) {
      // The connection settled between reading the button's place and the click, and the
      // screen that shows now has its Back elsewhere: the click aimed at a button that is gone.
      expect(await page.evaluate<boolean>('window.__aimedAt.isConnected')).toBe(false);
      await aim();
    }
    await page.waitForText('Meet in real life');
    await page.press('Voice');
    await page.waitForPath('/talk/pick');
    // The talk area waits for the talk connection, which gives up (within our own limit).
    await controller.evaluate('window.__e2e.waitForText("Voice chat with...", 45000)', undefined, 50_000);
    await page.waitForText('Night Owls');
    await page.evaluate('[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Night Owls")).click()');
    await page.waitForPath('/talk/conversation');
    // Asked for in voice, opened as a chat: no call can be made in this window.
    await page.waitForText('Could not connect to the chat service.');
    await page.waitForText('Night Owls');
    expect((await requests('/api/mobile/talk/open')).map((r) => (r.body as { mode: string }).mode)).toEqual(['Text']);
    const said = await page.text();
    expect(said.split('Voice and video are not available in this window.')).toHaveLength(2);
    expect(said).not.toContain('Chat works as usual.');
    expect(await page.buttons()).toContain('Try again');

    const chips = await page.evaluate<Array<{ name: string; checked: string | null; disabled: boolean }>>(
      '[...document.querySelectorAll("[role=radio]")].map((b) => ({ name: b.textContent.trim(), checked: b.getAttribute("aria-checked"), disabled: b.disabled }))',
    );
    expect(chips).toEqual([
      { name: 'Chat', checked: 'true', disabled: false },
      { name: 'Voice', checked: 'false', disabled: true },
      { name: 'Video', checked: 'false', disabled: true },
    ]);
    expect(new URL(`app://localhost${await page.evaluate<string>('location.pathname + location.search')}`).searchParams.get('kind')).toBe('Circle');

    // Opened again, the area does not wait for a connection that failed: it stays failed.
    await page.press('Back');
    await page.waitForPath('/talk/pick');
    await page.press('Back');
    await page.waitForText('Meet in real life');
    // This time in video, from the hub's Video row: still a chat.
    await page.press('Video');
    await page.waitForText('Video chat with...');
    await page.evaluate('[...document.querySelectorAll("button")].find((b) => b.textContent.includes("Night Owls")).click()');
    await page.waitForText('Could not connect to the chat service.');
    expect(new URL(`app://localhost${await page.evaluate<string>('location.pathname + location.search')}`).searchParams.get('mode')).toBe('Video');
    // The one run's token, and the one the chat library asked for while it tried.
    const tried = (await requests('/api/mobile/talk/token')).length;
    expect(tried).toBeLessThanOrEqual(2);
    // Opening talk loaded the libraries, with the style sheet the loader links into the page.
    const sheets = '[...document.querySelectorAll("link, script")].map((e) => e.href || e.src || "").filter((href) => /streamSdk/.test(href))';
    expect(await page.evaluate<string[]>(sheets)).not.toEqual([]);

    mkdirSync(join(REPO_ROOT, 'build', 'screenshots'), { recursive: true });
    await desktop.tool('import', ['-window', running.window, join(REPO_ROOT, 'build', 'screenshots', 'shell-talk.png')]);

    // The record of the conversation asked for in video, started as a chat, down to its document.
    await page.press('New conversation');
    await page.waitForText('in progress since');
    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ id: string; modesUsed: string[] }>;
    expect(record?.modesUsed).toEqual(['Text']);
    const opens = (await requests('/api/mobile/talk/open')).map((r) => r.body as { mode: string; startIfNone?: boolean });
    expect(opens.filter((o) => o.startIfNone)).toEqual([expect.objectContaining({ mode: 'Text' })]);
    expect(opens.filter((o) => o.mode !== 'Text')).toEqual([]);
    await backend.control('POST', `/talk/sessions/${record?.id}/transcript`, { name: 'Shell Talker', mode: 'Text', text: 'Hello from the shell' });
    await page.press('End');
    await page.fill('Name', 'Shell plans');
    await page.press('End it');
    await page.press('Open the record');
    await page.waitForText('Hello from the shell');
    await page.press('Save as a document');
    const saved = await waitUntil(async () => findFile(home.HOME, 'Shell plans.html'), 'the saved document');
    expect(readFileSync(saved, 'utf8')).toContain('Hello from the shell');

    // Back in the conversation, the member's "Try again" runs the connection once more.
    await page.press('Back');
    await page.waitForPath('/talk/conversation');
    await page.press('Try again');
    await waitUntil(async () => (await requests('/api/mobile/talk/token')).length > tried || undefined, 'a token request of the new run');
    expect(controller.eventsOf('console-error').filter((e) => e.page === running.page || e.page === reloaded.page)).toEqual([]);

    // Talk was opened as this identity before, but nothing can ring in this window: a new page
    // life leaves the chat and video libraries unloaded until the member opens talk.
    const before = controller.events.length;
    await page.evaluate('window.__e2e.afterAnswer(() => location.assign("/"))');
    const third = await controller.waitForType('load', undefined, before);
    await page.waitForText('Meet in real life');
    expect(await page.evaluate<string | null>('localStorage.getItem("op.talk.cache")')).not.toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 3_000));
    expect(await page.evaluate<string[]>(sheets)).toEqual([]);

    expect(controller.eventsOf('console-error').filter((e) => e.page === third.page)).toEqual([]);
  }, 120_000);
});
