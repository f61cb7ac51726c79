import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { StrictMode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { TalkParticipant } from '../api/talk.ts';
import { I18nProvider } from '../i18n/index.ts';
import type { Talk } from './talk.tsx';
import { useTestBackend } from '../test/testBackend.ts';
import { CallView } from './CallView.tsx';
import type { TalkMuting } from './muting.ts';
import { createFakeTalkSdk, type FakeCall, type FakeTalkSdk, type FakeVideoClient } from './sdk/fakeSdk.tsx';
import type { CallParticipant } from './sdk/types.ts';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('./talk.tsx', () => ({ useTalk: () => talk.current }));

const backend = useTestBackend(target);
let sdk: FakeTalkSdk;
let video: FakeVideoClient;

beforeEach(() => {
  sdk = createFakeTalkSdk();
  video = sdk.createVideoClient('key', { id: 'id-me', name: 'Me' }, async () => 't') as FakeVideoClient;
  talk.current = { status: 'connected', error: null, chatClient: null, videoClient: video, userId: 'id-me', videoSupported: true, sdk, eligible: true, settling: false, connect: () => undefined, retry: () => undefined };
});

const person = (playerId: string, identityId: string, name: string, isMe = false): TalkParticipant => ({
  playerId, identityId, name, isMe, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: ['Voice'], consentedToDeletion: false,
});
const track = () => ({ enabled: true });
function remote(userId: string, name: string, over: Partial<CallParticipant> = {}): CallParticipant & { tracks: Array<{ enabled: boolean }> } {
  const tracks = [track()];
  return { userId, sessionId: `s-${userId}`, name, image: null, isLocal: false, isSpeaking: false, audioStream: { getAudioTracks: () => tracks } as unknown as MediaStream, tracks, ...over };
}

function muting(over: Partial<TalkMuting> = {}): TalkMuting {
  return {
    kind: 'Circle', sessionId: 'rec-1', circleId: 'c1', canManage: false, mutes: [], myPlayerId: 'me', myIdentityId: 'id-me', token: 'tok',
    participants: [person('me', 'id-me', 'Me', true), person('ann', 'id-ann', 'Ann'), person('boss', 'id-boss', 'Boss')],
    refresh: vi.fn(async () => undefined), ...over,
  };
}

function show(props: { video?: boolean; mute?: TalkMuting; onMode?: (m: string) => void }) {
  const m = props.mute ?? muting();
  return render(
    <I18nProvider>
      <CallView callType="default" callId="call-1" video={props.video ?? false} participants={m.participants} onMode={props.onMode ?? (() => undefined)} onTalkSeconds={() => undefined} muting={m} />
    </I18nProvider>,
  );
}

describe('CallView', () => {
  it('shows a call answered elsewhere without joining again, hangs up to text and leaves when it goes', async () => {
    const answered = video.call('default', 'call-1') as FakeCall;
    await answered.join();
    const onMode = vi.fn();
    const view = show({ onMode });
    await screen.findByText('You are the only one here so far.');
    expect(answered.joins).toBe(1);
    expect(answered.camera).toBe(false);
    fireEvent.click(screen.getByRole('button', { name: 'Hang up' }));
    expect(onMode).toHaveBeenCalledWith('Text');
    view.unmount();
    await waitFor(() => expect(answered.leaves).toBe(1));
  });

  // React puts every view up twice in development (the end-to-end build among them): the ring
  // the member answered must be joined by the view that stays, not ended by the one that went.
  it('joins a ringing call it is put up for twice at once, and leaves it only when it goes for good', async () => {
    const ringing = video.ring({ id: 'call-1', custom: { op_target_kind: 'Circle', op_target_id: 'c1' } });
    const m = muting();
    const view = render(
      <StrictMode>
        <I18nProvider>
          <CallView callType="default" callId="call-1" video={false} participants={m.participants} onMode={() => undefined} onTalkSeconds={() => undefined} muting={m} />
        </I18nProvider>
      </StrictMode>,
    );
    await screen.findByText('You are the only one here so far.');
    expect(ringing.joins).toBe(1);
    expect(ringing.leaves).toBe(0);
    expect(ringing.state.get().callingState).toBe('joined');
    view.unmount();
    await waitFor(() => expect(ringing.leaves).toBe(1));
  });

  it('says the call could not be joined, with a way back to the chat', async () => {
    (video.call('default', 'call-1') as FakeCall).failJoin = new Error('no route');
    const onMode = vi.fn();
    show({ onMode });
    await screen.findByText('The call could not be joined.');
    screen.getByText('no route');
    fireEvent.click(screen.getByRole('button', { name: 'Back to chat' }));
    expect(onMode).toHaveBeenCalledWith('Text');
  });

  it.each(['camera', 'microphone', 'join'] as const)('leaves nothing running once the view has gone during its %s step', async (step) => {
    const call = video.call('default', 'call-1') as FakeCall;
    let release: () => void = () => undefined;
    const held = new Promise<void>((resolve) => (release = resolve));
    const setCamera = call.setCamera.bind(call);
    const enableMicrophone = call.enableMicrophone.bind(call);
    const join = call.join.bind(call);
    if (step === 'camera') call.setCamera = async (on) => held.then(() => setCamera(on));
    if (step === 'microphone') call.enableMicrophone = async () => held.then(() => enableMicrophone());
    // As the library does, a join under way finishes before a leave takes effect.
    if (step === 'join') call.join = async () => held.then(() => join());
    const view = show({ video: true });
    await screen.findByText('Joining the call...');
    // The member goes back to the chat (or away) while the call is still being set up.
    view.unmount();
    await act(async () => release());
    await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
    if (step !== 'join') expect(call.joins).toBe(0);
    expect(call.state.get().callingState).toBe('left');
    expect(call.state.get().microphone.muted).toBe(true);
    expect(call.camera).not.toBe(true);
  });

  it('holds a member muted for everyone: microphone off, the muter named, one speak request per interval', async () => {
    const call = video.call('default', 'call-1') as FakeCall;
    show({ mute: muting({ mutes: [{ id: 'e', playerId: 'me', forEveryone: true, byPlayerId: 'boss' }] }) });
    await screen.findByText('Muted by Boss');
    await waitFor(() => expect(call.state.get().microphone.muted).toBe(true));
    for (const speaking of [true, false, true]) {
      act(() => call.patch({ microphone: { muted: true, speakingWhileMuted: speaking } }));
    }
    expect(call.sent).toEqual(['op_wants_to_speak']);
    expect(screen.queryByRole('button', { name: 'Unmute' })).toBeNull();
  });

  it('names no guessed muter in a connection conversation, and mutes there only for a current record', async () => {
    const call = video.call('default', 'call-1') as FakeCall;
    call.patch({ canSendAudio: false });
    show({ mute: muting({ kind: 'Connection', circleId: null, sessionId: '' }) });
    await screen.findByText('You are muted');
    act(() => call.patch({ participants: [...call.state.get().participants, remote('id-ann', 'Ann')] }));
    fireEvent.click(await screen.findByText('Ann'));
    expect((screen.getByRole('button', { name: 'Mute' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it('keeps a participant\'s name to itself in the voice room: isolated and clamped like every member text', async () => {
    const call = video.call('default', 'call-1') as FakeCall;
    show({});
    await screen.findByText('You are the only one here so far.');
    const name = `\u202E${'Ann'.repeat(2000)}`;
    act(() => call.patch({ participants: [...call.state.get().participants, remote('id-ann', name)] }));
    const shown = await screen.findByText((text, element) => element?.tagName === 'BDI' && text.startsWith('AnnAnn'));
    expect((shown.textContent ?? '').length).toBeLessThan(200);
    expect(document.body.textContent).not.toContain('\u202E');
  });

  it('opens a remote row\'s sheet with Return and Space as well as the mouse; the member\'s own row opens none', async () => {
    const call = video.call('default', 'call-1') as FakeCall;
    show({});
    await screen.findByText('You are the only one here so far.');
    act(() => call.patch({ participants: [...call.state.get().participants, remote('id-ann', 'Ann')] }));
    const row = (await screen.findByText('Ann')).closest('[role=button]') as HTMLElement;
    expect(row.tabIndex).toBe(0);
    for (const key of ['Enter', ' ']) {
      row.focus();
      fireEvent.keyDown(row, { key });
      await screen.findByRole('button', { name: 'Mute for me' });
      fireEvent.click(screen.getByRole('button', { name: 'Cancel' }));
      await waitFor(() => expect(screen.queryByRole('button', { name: 'Mute for me' })).toBeNull());
    }
    // Other keys, and the member's own row, open nothing.
    fireEvent.keyDown(row, { key: 'a' });
    const mine = screen.getByText('you').parentElement as HTMLElement;
    expect(mine.getAttribute('role')).toBeNull();
    fireEvent.keyDown(mine, { key: 'Enter' });
    fireEvent.click(mine);
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    expect(screen.queryByRole('button', { name: 'Mute for me' })).toBeNull();
  });

  it('silences a personally muted member for me only, nudges when they speak, and unmutes from the badge', async () => {
    const owner = await backend.createPlayer({ nickname: 'me' });
    const ann = await backend.createPlayer({ nickname: 'ann' });
    const { id: circleId } = (await backend.control('POST', '/circles', { name: 'C', type: 'Family', members: [{ playerId: owner.playerId, role: 'Owner' }, { playerId: ann.playerId }] })) as { id: string };
    const made = await fetch(`${backend.origin}/api/mobile/circles/${circleId}/mutes`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${owner.token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ playerId: ann.playerId, identityId: null, forEveryone: false }),
    }).then((r) => r.json() as Promise<{ id: string }>);
    const m = muting({
      circleId,
      token: owner.token,
      myPlayerId: owner.playerId,
      mutes: [{ id: made.id, playerId: ann.playerId, forEveryone: false, byPlayerId: owner.playerId }],
      participants: [person(owner.playerId, 'id-me', 'Me', true), person(ann.playerId, 'id-ann', 'Ann')],
    });
    const call = video.call('default', 'call-1') as FakeCall;
    const annInCall = remote('id-ann', 'Ann');
    const boss = remote('id-boss', 'Boss');
    show({ mute: m });
    await screen.findByText('You are the only one here so far.');
    act(() => call.patch({ participants: [...call.state.get().participants, annInCall, boss] }));
    await screen.findByText('Muted by you');
    expect(annInCall.tracks[0]?.enabled).toBe(false);
    expect(boss.tracks[0]?.enabled).toBe(true);

    act(() => call.patch({ participants: call.state.get().participants.map((p) => (p.userId === 'id-ann' ? { ...p, isSpeaking: true } : p)) }));
    await screen.findByText('Currently muted by you. Unmute?', undefined, { timeout: 2_000 });
    fireEvent.click(screen.getByRole('button', { name: 'Unmute' }));
    await waitFor(() => expect(m.refresh).toHaveBeenCalled());
    // The pill is the badge's own press: the row around it opens no sheet.
    expect(screen.queryByRole('button', { name: 'Cancel' })).toBeNull();
    const left = await fetch(`${backend.origin}/api/mobile/circles/${circleId}/mutes`, { headers: { Authorization: `Bearer ${owner.token}` } }).then((r) => r.json() as Promise<{ items: unknown[] }>);
    expect(left.items).toEqual([]);
  });
});
