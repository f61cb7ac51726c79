// What the real shell leaves on disk of a member who logged out: nothing. The web view keeps
// its storage in files of its own (a database with a write-ahead log) that still held what the
// page had removed; after a log-out no file under the web view's folders may name the member,
// neither then nor after the next member has signed up.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { IDENTIFIER, type Home } from '../../support/shellDesktop.js';
import { localStorageOf, registerThroughUi, storedSecret, useWebClientSuite } from '../../support/shellWebClient.ts';
import { trayQuit } from '../../support/shellTray.js';

const suite = useWebClientSuite('keyring');

// The keys a log-out leaves in the web view's storage, all of which a signed-in member has.
const DEVICE_KEYS = ['op.barcode-keys', 'op.locale.device'];

/** The files under the web view's data and cache folders that hold any of the texts, with the texts. */
function filesNaming(home: Home, texts: string[]): string[] {
  const found: string[] = [];
  for (const root of [join(home.XDG_DATA_HOME, IDENTIFIER), join(home.XDG_CACHE_HOME, IDENTIFIER)]) {
    let entries;
    try {
      entries = readdirSync(root, { recursive: true, withFileTypes: true });
    } catch {
      continue;
    }
    for (const entry of entries) {
      if (!entry.isFile()) continue;
      const path = join(entry.parentPath, entry.name);
      let bytes: Buffer;
      try {
        bytes = readFileSync(path);
      } catch {
        continue; // gone meanwhile
      }
      // The web view's storage keeps texts as UTF-16 or as Latin-1 bytes.
      for (const text of texts) {
        if (bytes.includes(Buffer.from(text, 'utf16le')) || bytes.includes(Buffer.from(text, 'latin1'))) {
          found.push(`${path.slice(home.HOME.length)}: ${text}`);
        }
      }
    }
  }
  return found;
}

/** Presses the button of this name inside the open dialog. */
function pressInDialog(name: string): Promise<unknown> {
  return suite.page.evaluate(
    `(() => { const b = [...document.querySelectorAll('[role=dialog] button')].find((x) => (x.getAttribute('aria-label') || x.textContent).trim() === ${JSON.stringify(name)}); b.click(); return true; })()`,
  );
}

describe('a log-out in the shell', () => {
  it('leaves no file of the web view naming the member, then or after the next member signed up', async () => {
    const { backend, controller, desktop, page } = suite;
    const home = desktop.home();
    const running = await suite.launch(home);
    const nickname = 'Wendeline Tracewood';
    const email = 'wendeline.tracewood@example.org';
    const circle = 'Moonlit Quorum of Tracewood';
    await registerThroughUi(page, nickname);
    await page.waitForText('Meet in real life');
    const playerId = await page.evaluate<string>('localStorage.getItem("op.player.id")');
    const claimToken = await storedSecret(desktop, home, 'op.auth.claimToken');
    expect(claimToken).toBeTruthy();
    const claimed = await fetch(`${backend.origin}/api/mobile/claim`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ claimToken, email, password: 'a long enough password', agreesToTermsAndPrivacy: true, wantsNewsletter: false }),
    });
    expect(claimed.ok).toBe(true);
    await backend.control('POST', '/circles', { name: circle, type: 'FriendGroup', members: [{ playerId, role: 'Owner' }] });
    // A new page life stores the member's status (the e-mail address) and circles.
    let since = controller.events.length;
    await page.evaluate('window.__e2e.afterAnswer(() => location.reload())');
    await controller.waitForType('load', undefined, since);
    await page.press('Circles');
    await page.waitForText(circle);
    const marks = [nickname, email, circle, playerId];
    await expect.poll(async () => Object.values(await localStorageOf(page)).join("\n"), { timeout: 15_000 }).toContain(email);
    await expect.poll(() => filesNaming(home, marks).join('\n'), { timeout: 15_000 }).toMatch(/-wal: /);
    // What the device keeps through a log-out: the language it was started in and the code-signing keys.
    const kept = Object.fromEntries(Object.entries(await localStorageOf(page)).filter(([key]) => DEVICE_KEYS.includes(key)));
    expect(Object.keys(kept).sort()).toEqual(DEVICE_KEYS);

    await page.press('Identity');
    await page.waitForPath('/identity');
    since = controller.events.length;
    await page.press('Log out');
    await page.waitForText('Log out of this device?');
    await pressInDialog('Log out');
    await controller.waitForType('load', 30_000, since);
    await page.waitForPath('/onboarding/welcome');
    expect(filesNaming(home, marks)).toEqual([]);
    expect(await localStorageOf(page)).toEqual(expect.objectContaining(kept));
    // Written to the web view's files again, not only held by the page.
    const written = [...DEVICE_KEYS, kept['op.barcode-keys'] ?? ''];
    await expect.poll(() => written.filter((text) => filesNaming(home, [text]).length === 0), { timeout: 15_000 }).toEqual([]);

    await registerThroughUi(page, 'Next Member');
    await page.waitForText('Meet in real life');
    expect(filesNaming(home, marks)).toEqual([]);

    // And in the next run of the program: the device's keys are there, the first member is not.
    expect(await trayQuit(desktop, running)).toEqual({ code: 0, signal: null });
    await suite.launch(home);
    await page.waitForText('Meet in real life');
    const stored = await localStorageOf(page);
    expect(stored).toEqual(expect.objectContaining({ 'op.locale.device': kept['op.locale.device'] }));
    for (const mark of marks) expect(Object.values(stored).join('\n')).not.toContain(mark);
    expect(filesNaming(home, marks)).toEqual([]);
  }, 150_000);
});
