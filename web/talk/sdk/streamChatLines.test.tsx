// The chat view over the real chat widgets: the widgets draw a message of the service's
// "system" type through a component of their own, past the message override, so only the
// real thing shows whether every line goes through the message rule.
import { render, screen, waitFor } from '@testing-library/react';
import { StreamChat } from 'stream-chat';
import { describe, expect, it, vi } from 'vitest';
import type { TalkParticipant } from '../../api/talk.ts';
import { I18nProvider } from '../../i18n/index.ts';
import { unfilledIn } from '../../test/unfilled.ts';
import { ChatView } from '../ChatView.tsx';
import type { TalkMuting } from '../muting.ts';
import type { Talk } from '../talk.tsx';
import { createStreamSdk } from './streamSdk.tsx';

const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('../talk.tsx', () => ({ useTalk: () => talk.current }));

const person = (playerId: string, identityId: string, name: string): TalkParticipant => ({
  playerId, identityId, name, isMe: false, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: [], consentedToDeletion: false,
});
const muting: TalkMuting = {
  kind: 'Connection', sessionId: 's', circleId: null, canManage: false, myPlayerId: 'me', myIdentityId: 'id-me', token: 'tok', mutes: [],
  participants: [person('me', 'id-me', 'Me'), person('ann', 'id-ann', 'Ann'), person('bob', 'id-bob', 'Bob')], refresh: async () => undefined,
};

interface Line {
  id: string;
  type: string;
  text: string;
  user?: { id: string; name: string };
  deleted_at?: string;
  [field: string]: unknown;
}

/** The chat view over a channel whose messages are there already: its watch is the only request, answered here. */
async function showChannel(lines: Line[], hiddenUserIds: string[] = []) {
  const key = `chat-lines-${Math.random().toString(36).slice(2)}`;
  const sdk = createStreamSdk({ chatBaseURL: 'http://127.0.0.1:9' });
  const client = sdk.chatClient(key);
  const raw = StreamChat.getInstance(key);
  Object.assign(raw, { userID: 'id-me', user: { id: 'id-me', name: 'Me' } });
  const channel = raw.channel('messaging', 'conn-1');
  vi.spyOn(channel, 'watch').mockResolvedValue(undefined as never);
  vi.spyOn(channel, 'stopWatching').mockResolvedValue(undefined as never);
  Object.assign(channel, { initialized: true });
  const at = '2026-03-01T10:15:00.000Z';
  channel.state.addMessagesSorted(lines.map((line) => ({ created_at: at, updated_at: at, user: { id: 'op-system', name: 'Orvantance Pellit' }, ...line })) as never);
  talk.current = { status: 'connected', error: null, chatClient: client, videoClient: null, userId: 'id-me', videoSupported: false, sdk, eligible: true, settling: false, connect: () => undefined, retry: () => undefined };
  const { ChatRoot } = sdk.widgets;
  render(
    <I18nProvider>
      <ChatRoot client={client} theme="messaging">
        <ChatView type="messaging" id="conn-1" hiddenUserIds={hiddenUserIds} muting={muting} />
      </ChatRoot>
    </I18nProvider>,
  );
  await waitFor(() => expect(document.querySelector('.str-chat__message-list')).not.toBeNull());
}

const listText = () => (document.querySelector('.str-chat__message-list') as HTMLElement).textContent ?? '';

describe('every chat line through the message rule, in the real widgets', () => {
  it.each(['system', 'regular'])('draws a line the backend wrote as a %s message in the member\'s words, and nothing of a deleted one', async (type) => {
    await showChannel([
      { id: 'l1', type, text: 'Ann ended it (raw)', op_kind: 'ended', op_name: 'Ann' },
      { id: 'l2', type, text: 'Bob started recording (raw)', op_kind: 'recording_started', op_name: 'Bob', deleted_at: '2026-03-01T10:16:00.000Z' },
      { id: 'l3', type: 'regular', text: 'Hello there', user: { id: 'id-bob', name: 'Bob' } },
    ]);
    await screen.findByText(/Ann has ended the conversation/);
    await screen.findByText('Hello there');
    expect(listText()).not.toContain('(raw)');
    expect(listText()).not.toContain('Bob has started a recording');
  });

  it('draws a service line of its own (no kind) with its text, and hides one from a hidden sender', async () => {
    await showChannel(
      [
        { id: 'l1', type: 'system', text: 'The channel was set up' },
        { id: 'l2', type: 'system', text: 'A line Ann made look official', user: { id: 'id-ann', name: 'Ann' } },
        { id: 'l3', type: 'regular', text: 'Visible words', user: { id: 'id-bob', name: 'Bob' } },
      ],
      ['id-ann'],
    );
    await screen.findByText('Visible words');
    await screen.findByText('The channel was set up');
    expect(listText()).not.toContain('A line Ann made look official');
  });

  it('draws nothing of a deleted service line, and keeps the sentence of a line whose name is thousands of characters long', async () => {
    await showChannel([
      { id: 'l1', type: 'system', text: 'Removed by the service', deleted_at: '2026-03-01T10:16:00.000Z' },
      { id: 'l2', type: 'system', text: 'raw', op_kind: 'ended', op_name: `\u202E${'Ann'.repeat(1000)}` },
      { id: 'l3', type: 'regular', text: 'Visible words', user: { id: 'id-bob', name: 'Bob' } },
    ]);
    await screen.findByText('Visible words');
    expect(listText()).not.toContain('Removed by the service');
    expect(listText()).toContain('has ended the conversation');
    expect(listText()).not.toContain('\u202E');
  });

  it('says a line whose names or title did not come as texts without a gap, and draws no line of a kind to come that has no words', async () => {
    await showChannel([
      { id: 'l1', type: 'system', text: '', op_kind: 'entered', op_mode: 'Video', op_name: 7 },
      { id: 'l2', type: 'system', text: '', op_kind: 'started', op_name: 'Ann', op_title: { title: 'Plans' } },
      { id: 'l3', type: 'system', text: '', op_kind: 'muted', op_name: 'Ann', op_other: ['Bob'] },
      { id: 'l4', type: 'system', text: '', op_kind: 'real_life_started', op_other: 'Bob' },
      { id: 'l5', type: 'system', text: '', op_kind: 'a_kind_to_come' },
      { id: 'l6', type: 'regular', text: 'Visible words', user: { id: 'id-bob', name: 'Bob' } },
    ]);
    await screen.findByText('Visible words');
    const shown = [...document.querySelectorAll('.str-chat__message-list *')].map((element) => element.textContent ?? '');
    expect(unfilledIn(shown)).toEqual([]);
    expect(shown.filter((text) => /^\s*·/.test(text))).toEqual([]);
    for (const line of ['Member has entered video chat', 'Ann has started a new conversation', 'Ann muted Member', 'Member meets Bob in real life']) {
      expect(listText()).toContain(line);
    }
  });
});
