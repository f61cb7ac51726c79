// The talk area in Chromium, on a build whose talk adapter has the stand-in service behind
// it: a circle conversation from the first message to its record.
import { mkdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startHarness, type Harness } from '../support/harness.ts';
import { callsOut, pressEveryButton, settled } from '../support/everyButton.ts';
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
    // The widgets' own variables carry the client's palette down to the message list.
    const palette = await page.evaluate(() => {
      const list = document.querySelector('.op-chat');
      return list ? ['--str-chat__accent-primary', '--str-chat__background-core-app'].map((name) => getComputedStyle(list).getPropertyValue(name).trim()) : null;
    });
    expect(palette).toEqual(['#ec2b8a', '#080410']);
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

  it('answers and declines a call from mouse and keyboard over an open sheet, which no press on the call reaches', async () => {
    const { page, errors } = await freshPage(harness);
    const playerId = await register(page, 'Ringer');
    const { id: circleId } = (await harness.backend.control('POST', '/circles', { name: 'Bell Tower', type: 'FriendGroup', members: [{ playerId, role: 'Owner' }] })) as { id: string };
    await page.goto(`${harness.pageOrigin}/talk/conversation?kind=Circle&id=${circleId}`);
    await page.getByRole('button', { name: 'New conversation' }).click();
    await page.getByText(/in progress since/).waitFor();
    const [record] = (await harness.backend.control('GET', '/talk/sessions')) as Array<{ id: string; endedUtc: string | null }>;
    const callId = `op-${record?.id ?? ''}`;
    // The end sheet, open under the ring, with its "End it" right where the call's buttons come.
    await page.getByRole('button', { name: 'End', exact: true }).click();
    await page.getByText('End this conversation?').waitFor();

    type Ring = { declines: number; joins: number };
    const ring = async () => {
      await page.evaluate(({ id, circle }) => {
        type Fakes = { video: Array<{ ring(init: unknown): unknown }> };
        const fakes = (window as unknown as { __opTalkFakes: Fakes }).__opTalkFakes;
        (window as unknown as { __ring: unknown }).__ring = fakes.video[0]?.ring({ id, custom: { op_target_kind: 'Circle', op_target_id: circle }, creator: { id: 'identity-ann', name: 'Ann', image: null } });
      }, { id: callId, circle: circleId });
      await page.getByText('Incoming call - Voice').waitFor();
    };
    const rung = () => page.evaluate(() => {
      const r = (window as unknown as { __ring: Ring }).__ring;
      return { declines: r.declines, joins: r.joins };
    });
    // A press as the pointer makes it, where the button is drawn: whatever is hit there takes it.
    const pointAndClick = async (name: string, { twice = false } = {}) => {
      const box = await page.getByRole('button', { name, exact: true }).boundingBox();
      if (!box) throw new Error(`no ${name} button on screen`);
      const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
      if (!twice) return page.mouse.click(x, y);
      // A double click as fast as the engine sends one, then one more click at a hand's pace: a
      // moment after the call gave way, while what it covered fades out.
      await page.mouse.dblclick(x, y);
      await page.getByRole('dialog', { name: 'Ann' }).waitFor({ state: 'detached' });
      return page.mouse.click(x, y);
    };

    await ring();
    await pointAndClick('Decline');
    await page.waitForFunction(() => (window as unknown as { __ring: Ring }).__ring.declines === 1);
    await page.getByText('Incoming call - Voice').waitFor({ state: 'detached' });
    expect(await page.getByText('End this conversation?').isVisible()).toBe(true);

    // From the keyboard. The ring comes while the member types in the sheet's name field: it
    // takes the focus on itself, named by its caller, so the Return or space meant for the field
    // presses neither of its buttons. Tab reaches them, a key on one presses it, and Escape is
    // the call's alone.
    const hasFocus = (element: Locator) => element.evaluate((el) => el === document.activeElement);
    const nameField = page.getByLabel('Name');
    for (const key of ['Enter', ' ']) {
      await nameField.focus();
      await ring();
      expect(await hasFocus(page.getByRole('dialog', { name: 'Ann' }))).toBe(true);
      await page.keyboard.press('Enter');
      await page.keyboard.press(' ');
      expect(await rung()).toEqual({ declines: 0, joins: 0 });
      await page.keyboard.press('Tab');
      expect(await hasFocus(page.getByRole('button', { name: 'Decline', exact: true }))).toBe(true);
      await page.keyboard.press('Tab');
      expect(await hasFocus(page.getByRole('button', { name: 'Answer', exact: true }))).toBe(true);
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press(key);
      await page.waitForFunction(() => (window as unknown as { __ring: Ring }).__ring.declines === 1);
      await page.getByText('Incoming call - Voice').waitFor({ state: 'detached' });
    }
    await ring();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => (window as unknown as { __ring: Ring }).__ring.declines === 1);
    await page.getByText('Incoming call - Voice').waitFor({ state: 'detached' });
    expect(await page.getByText('End this conversation?').isVisible()).toBe(true);

    // Answered with a double click: its second click lands where the end sheet beneath has its
    // "End it", and must not press it.
    await ring();
    await pointAndClick('Answer', { twice: true });
    await page.getByRole('button', { name: 'Hang up' }).waitFor();
    expect(await rung()).toEqual({ declines: 0, joins: 1 });
    await page.getByText('End this conversation?').waitFor({ state: 'detached' });
    const [after] = (await harness.backend.control('GET', '/talk/sessions')) as Array<{ id: string; endedUtc: string | null }>;
    expect(after).toMatchObject({ id: record?.id, endedUtc: null });
    await shot(page, 'answered');

    // A ring for a call whose conversation ended meanwhile: answered, it has nothing to join,
    // and once the member leaves its screen it rings on, to be declined.
    await harness.backend.control('POST', `/talk/sessions/${record?.id ?? ''}/end`);
    // Back to the chat the call was answered over, and from there to the hub.
    await page.getByRole('button', { name: 'Back' }).first().click();
    await page.getByLabel('Message').waitFor();
    await page.getByRole('button', { name: 'Back' }).first().click();
    await page.getByText('Meet in real life').waitFor();
    await ring();
    await pointAndClick('Answer');
    await page.getByText('Start a conversation to call.').waitFor();
    await page.getByRole('button', { name: 'Back' }).first().click();
    await page.getByText('Incoming call - Voice').waitFor();
    await pointAndClick('Decline');
    await page.waitForFunction(() => (window as unknown as { __ring: Ring }).__ring.declines === 1);
    expect(errors).toEqual([]);
  });

  it('opens the record it ended when the end and the summary are answered without its id or with another one', async () => {
    const { page, errors } = await freshPage(harness);
    const playerId = await register(page, 'Ender');
    const { id: circleId } = (await harness.backend.control('POST', '/circles', { name: 'Late Owls', type: 'FriendGroup', members: [{ playerId, role: 'Owner' }] })) as {
      id: string;
    };
    await page.goto(`${harness.pageOrigin}/talk/conversation?kind=Circle&id=${circleId}`);
    await page.getByText('No conversation').waitFor();
    await page.getByRole('button', { name: 'New conversation' }).click();
    await page.getByText(/in progress since/).waitFor();
    const [record] = (await harness.backend.control('GET', '/talk/sessions')) as Array<{ id: string }>;
    await harness.backend.control('POST', '/canned', { method: 'POST', path: '/api/mobile/talk/end', body: { ok: true, summary: 7 } });
    await harness.backend.control('POST', '/canned', { method: 'POST', path: `/api/mobile/talk/sessions/${record?.id}/summary`, body: { id: 'someone-elses', summary: 'Not ours' } });

    await page.getByRole('button', { name: 'End', exact: true }).click();
    await page.getByRole('button', { name: 'End it' }).click();
    await page.getByText('Conversation ended').waitFor();
    await page.getByRole('button', { name: 'Generate summary' }).click();
    await page.getByRole('button', { name: 'Generate summary' }).waitFor();
    expect(await page.getByText('Not ours').count()).toBe(0);
    await page.getByRole('button', { name: 'Open the record' }).click();
    await waitForPath(page, `/talk/session/${record?.id}`);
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

  it('shows a conversation whose opening, records and answers came as other types, and its record, whichever button is pressed, without an error screen, an unread value, a sentence with a gap or a dead end', async () => {
    const { page, errors } = await freshPage(harness);
    const playerId = await register(page, 'Oddly');
    page.setDefaultTimeout(4_000);
    const { id: circleId } = (await harness.backend.control('POST', '/circles', { name: 'Odd Owls', type: 'FriendGroup', members: [{ playerId, role: 'Owner' }] })) as {
      id: string;
    };
    const T = '/api/mobile/talk';
    const oddRecord = {
      id: 's-odd',
      name: 7,
      targetKind: 'toString',
      targetId: { id: circleId },
      targetName: ['Odd Owls'],
      startedUtc: '2026-02-30',
      endedUtc: 'NaN',
      modesUsed: ['Voice', 'toString', 7],
      participants: [{ playerId: '__proto__', name: {} }, { playerId: playerId, name: 'Oddly', isMe: 'true', talkSeconds: -1, joinedUtc: '0000-00-00' }, 'x', { playerId: 7 }],
      canManage: 'yes',
      mutes: [{ playerId: 'constructor', forEveryone: 1 }, null],
      recordingLive: 'true',
      realLife: { live: 'yes', seconds: 'NaN', startedUtc: 10 },
      transcriptionStopped: true,
      transcriptionStoppedUtc: 'soon',
      transcript: [{ utc: '1999', name: 7, text: { x: 1 }, attachments: [{ type: 'constructor', url: 7 }] }],
      recordings: { id: 'r' },
      pendingTranscripts: 1e308,
      deletionConsents: -0,
    };
    const answers: Record<string, unknown> = {
      [`POST ${T}/open`]: { channel: { type: 'messaging', id: 'toString' }, call: { type: 'default', id: 7 }, session: oddRecord, targetName: { name: 'x' } },
      [`GET ${T}/sessions`]: { items: [oddRecord, { id: { x: 1 } }, 7], nextCursor: 7 },
      [`GET ${T}/sessions/s-odd`]: oddRecord,
      [`POST ${T}/heartbeat`]: { ...oddRecord, id: 'someone-elses' },
      [`POST ${T}/end`]: [],
      [`POST ${T}/sessions/s-odd/summary`]: { summary: ['x'] },
      [`POST ${T}/sessions/s-odd/recording/start`]: 'not json',
      [`POST ${T}/sessions/s-odd/real-life/end`]: { id: 's-odd', realLife: 'x' },
    };
    try {
      for (const [call, body] of Object.entries(answers)) {
        const [method, path] = call.split(' ');
        await harness.backend.control('POST', '/canned', { method, path, status: 200, body });
      }
      const out = callsOut(page);
      const faults = await pressEveryButton(page, out, async () => {
        await page.goto(`${harness.pageOrigin}/talk/conversation?kind=Circle&id=${circleId}`);
        await settled(page, out);
      });
      // The record of the same conversation, with its transcript's times and names unreadable.
      faults.push(
        ...(await pressEveryButton(page, out, async () => {
          await page.goto(`${harness.pageOrigin}/talk/session/s-odd`);
          await settled(page, out);
        })),
      );
      expect({ faults, errors }).toEqual({ faults: [], errors: [] });
    } finally {
      await harness.backend.control('DELETE', '/canned');
    }
  });
});
