import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { TalkParticipant } from '../api/talk.ts';
import { I18nProvider } from '../i18n/index.ts';
import type { Talk } from './talk.tsx';
import { ChatView } from './ChatView.tsx';
import type { TalkMuting } from './muting.ts';
import { createFakeTalkSdk, type FakeChannel, type FakeChatClient, type FakeTalkSdk } from './sdk/fakeSdk.tsx';

vi.setConfig({ testTimeout: 30_000 });

const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('./talk.tsx', () => ({ useTalk: () => talk.current }));
const circles = vi.hoisted(() => ({ unmuteInCircle: vi.fn(async () => undefined) }));
vi.mock('../api/circles.ts', () => circles);

let sdk: FakeTalkSdk;
let chat: FakeChatClient;
beforeEach(() => {
  sdk = createFakeTalkSdk();
  chat = sdk.chatClient('key') as FakeChatClient;
  talk.current = { status: 'connected', error: null, chatClient: chat, videoClient: null, userId: 'id-me', videoSupported: false, sdk, eligible: true, settling: false, connect: () => undefined, retry: () => undefined };
  circles.unmuteInCircle.mockClear();
});

const person = (playerId: string, identityId: string, name: string): TalkParticipant => ({
  playerId, identityId, name, isMe: false, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: [], consentedToDeletion: false,
});
const muting = (refresh = vi.fn(async () => undefined)): TalkMuting => ({
  kind: 'Circle', sessionId: 's', circleId: 'c1', canManage: false, myPlayerId: 'me', myIdentityId: 'id-me', token: 'tok',
  mutes: [{ id: 'mute-1', playerId: 'ann', forEveryone: false, byPlayerId: 'me' }],
  participants: [person('me', 'id-me', 'Me'), person('ann', 'id-ann', 'Ann')], refresh,
});

function show(m = muting()) {
  return render(
    <I18nProvider>
      <ChatView type="messaging" id="circle-c1" hiddenUserIds={['id-ann']} muting={m} />
    </I18nProvider>,
  );
}

describe('ChatView', () => {
  it('watches the channel while shown, and stops watching when it goes', async () => {
    const view = show();
    await waitFor(() => expect(document.querySelector('.op-chat')).not.toBeNull());
    const channel = chat.channels.get('messaging:circle-c1') as FakeChannel;
    expect(channel.watching).toBe(true);
    view.unmount();
    expect(channel.watching).toBe(false);
  });

  it.each([
    ['its own words', new Error('channel gone'), 'channel gone'],
    ['the message of the record the chat library sends', new Error('{"code":17,"message":"Watch refused"}'), 'Watch refused'],
  ])('says the chat could not be opened when watching fails, with %s beneath', async (_what, error, detail) => {
    (chat.channel('messaging', 'circle-c1') as FakeChannel).failWatch = error;
    show();
    expect((await screen.findByRole('alert')).textContent).toBe('The chat could not be opened.');
    screen.getByText(detail);
  });

  it('says the chat could not be opened when the chat library refuses the channel outright, and opens the next one', async () => {
    const view = render(
      <I18nProvider>
        <ChatView type="messaging" id="circle:c1" hiddenUserIds={[]} muting={muting()} />
      </I18nProvider>,
    );
    await screen.findByText('The chat could not be opened.');
    screen.getByText(/can't contain the : character/);
    view.rerender(
      <I18nProvider>
        <ChatView type="messaging" id="circle-c1" hiddenUserIds={[]} muting={muting()} />
      </I18nProvider>,
    );
    await waitFor(() => expect(document.querySelector('.op-chat')).not.toBeNull());
    expect(screen.queryByText('The chat could not be opened.')).toBeNull();
  });

  it('draws system lines, hides a muted sender behind one nudge line that survives a re-render, and unmutes from it', async () => {
    const refresh = vi.fn(async () => undefined);
    const view = show(muting(refresh));
    await waitFor(() => expect(document.querySelector('.op-chat')).not.toBeNull());
    const channel = chat.channels.get('messaging:circle-c1') as FakeChannel;
    act(() => {
      channel.post({ userId: 'system', text: 'raw', fields: { op_kind: 'entered', op_name: 'Bob', op_mode: 'Video', op_utc: '2026-03-01T10:00:00Z' } });
      channel.post({ userId: 'id-ann', text: 'secret one', createdAt: '2026-03-01T10:00:00Z' });
      channel.post({ userId: 'id-ann', text: 'forged', createdAt: '2026-03-01T10:01:00Z', fields: { op_kind: 'unmuted', op_name: 'Me', op_other: 'Ann' } });
      channel.post({ userId: 'id-bob', text: 'hello all' });
    });
    await screen.findByText(/Bob has entered video chat ·/);
    await screen.findByText('hello all');
    expect(await screen.findAllByText('Ann is muted and tried to write.')).toHaveLength(1);
    expect(screen.queryByText('secret one')).toBeNull();
    expect(screen.queryByText(/unmuted Ann/)).toBeNull();
    view.rerender(
      <I18nProvider>
        <ChatView type="messaging" id="circle-c1" hiddenUserIds={['id-ann']} muting={muting(refresh)} />
      </I18nProvider>,
    );
    expect(screen.getAllByText('Ann is muted and tried to write.')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Unmute' }));
    await waitFor(() => expect(refresh).toHaveBeenCalled());
    expect(circles.unmuteInCircle).toHaveBeenCalledWith('tok', 'c1', 'mute-1');
  });

  it('names a muted sender whose name did not come as a text as a member in the nudge line', async () => {
    const nameless = { ...muting(), participants: [person('me', 'id-me', 'Me'), person('ann', 'id-ann', '')] };
    show(nameless);
    await waitFor(() => expect(document.querySelector('.op-chat')).not.toBeNull());
    act(() => {
      (chat.channels.get('messaging:circle-c1') as FakeChannel).post({ userId: 'id-ann', text: 'secret one', createdAt: '2026-03-01T10:00:00Z' });
    });
    await screen.findByText('Member is muted and tried to write.');
    expect(screen.queryByText(/^ is muted/)).toBeNull();
  });
});

