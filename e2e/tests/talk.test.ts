// The talk area in Chromium, on a build whose talk adapter has the stand-in service behind
// it: a circle conversation from the first message to its record.
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startHarness, type Harness } from '../support/harness.ts';
import { freshPage, waitForPath } from '../support/onboarding.ts';
import { buildTalkFakesExport } from '../support/talkFakesBuild.ts';

let harness: Harness;
const SCREENSHOTS = fileURLToPath(new URL('../../build/screenshots/', import.meta.url));
const shot = (page: Page, name: string) => page.screenshot({ path: `${SCREENSHOTS}talk-${name}.png` });

beforeAll(async () => {
  mkdirSync(SCREENSHOTS, { recursive: true });
  harness = await startHarness(buildTalkFakesExport());
}, 120_000);
afterAll(() => harness?.stop());

async function register(page: Page, nickname: string): Promise<string> {
  await page.goto(`${harness.pageOrigin}/`);
  await page.getByRole('button', { name: "Let's go" }).click();
  await waitForPath(page, '/onboarding/profile');
  await page.getByLabel('Nickname').fill(nickname);
  await page.getByRole('button', { name: 'Enter the Pellit' }).click();
  await waitForPath(page, '/');
  await page.getByText('Meet in real life').waitFor();
  return (await page.evaluate(() => localStorage.getItem('op.player.id'))) as string;
}

describe('talk in the browser', () => {
  it('opens a circle conversation, writes, calls, ends it with a name and a summary and reads the record', async () => {
    const { page, errors } = await freshPage(harness);
    const playerId = await register(page, 'Talker');
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Night Owls',
      type: 'FriendGroup',
      members: [{ playerId, role: 'Owner' }],
    })) as { id: string };

    // Opened cold: while the start and the identities settle, the area waits; it never asks to sign in again.
    await page.addInitScript(() => {
      const seen = { signInAgain: false };
      (window as unknown as { __seen: typeof seen }).__seen = seen;
      new MutationObserver(() => {
        if (document.body?.innerText.includes('Sign in again to chat')) seen.signInAgain = true;
      }).observe(document, { childList: true, subtree: true, characterData: true });
    });
    await page.goto(`${harness.pageOrigin}/talk/conversation?kind=Circle&id=${circleId}`);
    await page.getByText('Night Owls').first().waitFor();
    await page.getByText('No conversation').waitFor();
    expect(await page.evaluate(() => (window as unknown as { __seen: { signInAgain: boolean } }).__seen.signInAgain)).toBe(false);
    const composer = page.getByLabel('Message');
    await composer.fill('Hello owls');
    await page.getByRole('button', { name: 'Send' }).click();
    await page.getByText('Hello owls').waitFor();
    await shot(page, 'text');

    await page.getByRole('button', { name: 'New conversation' }).click();
    await page.getByText(/in progress since/).waitFor();
    await page.getByRole('radio', { name: 'Voice' }).click();
    await page.getByText('You are the only one here so far.').waitFor();
    await page.getByRole('button', { name: 'Hang up' }).waitFor();
    // Someone else joins, with sound: the voice room plays it, and the keyboard opens their sheet.
    await page.evaluate(() => {
      type Fakes = { video: Array<{ list: { get(): Array<{ state: { get(): { callingState: string; participants: unknown[] } }; patch(change: unknown): void }> } }> };
      const fakes = (window as unknown as { __opTalkFakes: Fakes }).__opTalkFakes;
      const call = fakes.video[0]?.list.get().find((c) => c.state.get().callingState === 'joined');
      const mina = { userId: 'id-mina', sessionId: 's-mina', name: 'Mina', image: null, isLocal: false, isSpeaking: false, audioStream: new MediaStream() };
      call?.patch({ participants: [...(call?.state.get().participants ?? []), mina] });
    });
    await page.locator('audio[data-user-id="id-mina"]').waitFor({ state: 'attached' });
    const row = page.getByRole('button', { name: /Mina/ });
    for (const key of ['Enter', ' ']) {
      await row.focus();
      await page.keyboard.press(key);
      await page.getByRole('button', { name: 'Mute for me' }).waitFor();
      await page.keyboard.press('Escape');
      await page.getByRole('button', { name: 'Mute for me' }).waitFor({ state: 'detached' });
    }
    await shot(page, 'voice');
    expect(await page.getByRole('radio', { name: 'Voice' }).getAttribute('aria-checked')).toBe('true');
    await page.getByRole('radio', { name: 'Chat' }).click();
    await page.getByText('Hello owls').waitFor();

    const sessions = (await harness.backend.control('GET', '/talk/sessions')) as Array<{ id: string; modesUsed: string[] }>;
    expect(sessions).toHaveLength(1);
    expect(sessions[0]?.modesUsed).toEqual(['Text', 'Voice']);
    // As the service would: the message reaches the record's transcript.
    await harness.backend.control('POST', `/talk/sessions/${sessions[0]?.id}/transcript`, { name: 'Talker', mode: 'Text', text: 'Hello owls' });

    await page.getByRole('button', { name: 'End', exact: true }).click();
    await page.getByText('End this conversation?').waitFor();
    await page.getByLabel('Name').fill('  Owl plans  ');
    await page.getByRole('button', { name: 'End it' }).click();
    await page.getByText('Conversation ended').waitFor();
    await page.getByRole('button', { name: 'Generate summary' }).click();
    await page.getByText(/Talker talked in Night Owls/).waitFor();
    await shot(page, 'ended');
    await page.getByRole('button', { name: 'Open the record' }).click();
    await page.waitForURL(/\/talk\/session\//);

    await page.getByText('Owl plans').first().waitFor();
    await page.getByText('Who was there').waitFor();
    await page.getByText(/Talker talked in Night Owls/).waitFor();
    await page.getByText('Hello owls').waitFor();
    await page.getByText(/via text/).waitFor();
    expect(await page.getByText('Night Owls').first().isVisible()).toBe(true);
    await shot(page, 'record');
    expect(errors).toEqual([]);
  });

  it("opens a chat with a circle member from the member's row", async () => {
    const { page, errors } = await freshPage(harness);
    const playerId = await register(page, 'Rower');
    const mina = (await harness.backend.control('POST', '/players', { nickname: 'Mina' })) as { playerId: string };
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Rowers',
      type: 'Community',
      members: [
        { playerId, role: 'Owner' },
        { playerId: mina.playerId, identity: { id: 'mina-home', nickname: 'Mina' } },
      ],
    })) as { id: string };

    await page.goto(`${harness.pageOrigin}/circle/${circleId}`);
    await page.getByRole('listitem', { name: 'Mina' }).getByRole('button').first().click();
    await waitForPath(page, '/talk/conversation');
    await page.getByText('No conversation').waitFor();
    await page.getByText('Mina').first().waitFor();
    await page.getByLabel('Message').fill('Hello Mina');
    await page.getByRole('button', { name: 'Send' }).click();
    await page.getByText('Hello Mina').waitFor();
    expect(errors).toEqual([]);
  });
});
