// Answering a ring while a conversation screen is shown, over the real video library: its join
// accepts the ring and switches the microphone and camera by the call's own defaults unless
// the call view set them first, which the stand-in service's join would never show.
import { CallingState, StreamVideoClient, type Call } from '@stream-io/video-react-sdk';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useNavigate, type NavigateFunction } from 'react-router';
import { Channel, StreamChat } from 'stream-chat';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import Conversation from '../../app/talk/conversation.tsx';
import { I18nProvider } from '../../i18n/index.ts';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { RingingOverlay } from '../RingingOverlay.tsx';
import type { Talk } from '../talk.tsx';
import type { TalkAccess } from '../talkAccess.ts';
import { useSilentService } from '../../test/silentService.ts';
import { stillMedia } from '../../test/stillMedia.ts';
import { createStreamSdk } from './streamSdk.tsx';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const access = vi.hoisted(() => ({ current: null as unknown as TalkAccess }));
vi.mock('../talkAccess.ts', () => ({ useTalkAccess: () => access.current }));
vi.mock('../../state/session.tsx', () => ({ useAppSession: () => ({ sessionId: null }) }));
const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('../talk.tsx', () => ({ useTalk: () => talk.current }));

const backend = useTestBackend(target);

const service = useSilentService();

beforeEach(() => {
  localStorage.clear();
  stillMedia();
  // The chat channel is there as soon as it is asked for: watching it is the only request.
  vi.spyOn(Channel.prototype, 'watch').mockResolvedValue(undefined as never);
  vi.spyOn(Channel.prototype, 'stopWatching').mockResolvedValue(undefined as never);
});

const made: StreamVideoClient[] = [];
afterEach(async () => {
  await Promise.all(made.splice(0).map((client) => client.disconnectUser(100).catch(() => undefined)));
});

let seq = 0;
let go: NavigateFunction = () => undefined;
function Steer() {
  go = useNavigate();
  return null;
}

/** What happened to the answered call, in order, and what was on screen when the library joined it. */
interface Seen {
  steps: string[];
  screenAtJoin: string | null;
}

async function setUp(me: TestPlayer) {
  const sdk = createStreamSdk({ chatBaseURL: service.origin, videoBaseURL: service.origin, videoLocationHintUrl: `${service.origin}/hint` });
  const userId = `identity-me-${++seq}`;
  const tokenProvider = async () => 'header.payload.signature';
  const video = sdk.createVideoClient('answer-key', { id: userId, name: 'Me' }, tokenProvider);
  const raw = StreamVideoClient.getOrCreateInstance({ apiKey: 'answer-key', user: { id: userId, name: 'Me', type: 'authenticated' }, tokenProvider });
  made.push(raw);
  const chatKey = `answer-chat-${seq}`;
  const chatClient = sdk.chatClient(chatKey);
  // Connected as the member, as far as the widgets ask.
  Object.assign(StreamChat.getInstance(chatKey), { userID: userId, user: { id: userId, name: 'Me' } });
  talk.current = { status: 'connected', error: null, chatClient, videoClient: video, userId, videoSupported: true, sdk, eligible: true, settling: false, connect: () => undefined, retry: () => undefined };
  access.current = { status: 'signedIn', playerId: me.playerId, token: me.token, identity: { id: userId, name: 'Me', imageUrl: null, isDefault: true, createdAt: 0 } };
  return { sdk, raw, userId };
}

/** Someone else in the circle starts a voice conversation there: the record and its call. */
async function callFrom(caller: TestPlayer, circleId: string): Promise<string> {
  const response = await fetch(`${target.origin}/api/mobile/talk/open`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', authorization: `Bearer ${caller.token}` },
    body: JSON.stringify({ targetKind: 'Circle', targetId: circleId, identityId: `identity-${caller.nickname}`, mode: 'Voice', language: 'en', startIfNone: true }),
  });
  const opening = (await response.json()) as { call: { id: string } };
  return opening.call.id;
}

async function circleOf(name: string, players: TestPlayer[]): Promise<string> {
  const { id } = (await backend.control('POST', '/circles', { name, type: 'Family', members: players.map((p, i) => ({ playerId: p.playerId, role: i === 0 ? 'Owner' : 'Member' })) })) as { id: string };
  return id;
}

/** The ring of that call as the service sends it, handled by the library itself. */
async function ring(raw: StreamVideoClient, callId: string, circleId: string, seen: Seen): Promise<Call> {
  await act(async () => {
    await (raw as unknown as { initCallFromEvent(event: unknown): Promise<void> }).initCallFromEvent({
      type: 'call.ring',
      call_cid: `default:${callId}`,
      created_at: new Date().toISOString(),
      members: [],
      user: { id: 'identity-ann', name: 'Ann' },
      video: false,
      call: {
        type: 'default', id: callId, cid: `default:${callId}`, created_by: { id: 'identity-ann', name: 'Ann', role: 'user', custom: {}, teams: [], created_at: '', updated_at: '' },
        custom: { op_target_kind: 'Circle', op_target_id: circleId }, settings: {
          ring: { auto_cancel_timeout_ms: 30_000, incoming_call_timeout_ms: 30_000 },
          video: { camera_default_on: false, enabled: true, target_resolution: { width: 640, height: 480 } },
          audio: { mic_default_on: true, default_device: 'speaker' },
          screensharing: { enabled: false, target_resolution: { width: 1280, height: 720 } },
        },
        backstage: false, blocked_user_ids: [], created_at: '', updated_at: '', current_session_id: '', recording: false, transcribing: false, captioning: false,
        ingress: { rtmp: { address: '' } }, egress: {}, session: null,
      },
    });
  });
  const call = raw.state.calls.find((c) => c.id === callId) as Call;
  expect(call.ringing).toBe(true);
  // No camera or microphone in jsdom, and no service to join at: the library's join is what it
  // does to the call's state and devices, with the network left out.
  vi.spyOn(call.camera, 'enable').mockImplementation(async () => void seen.steps.push('camera on'));
  vi.spyOn(call.camera, 'disable').mockImplementation(async () => void seen.steps.push('camera off'));
  vi.spyOn(call.microphone, 'enable').mockImplementation(async () => void seen.steps.push('microphone on'));
  vi.spyOn(call.microphone, 'disable').mockImplementation(async () => void seen.steps.push('microphone off'));
  vi.spyOn(call, 'join').mockImplementation(async () => {
    seen.steps.push('join');
    seen.screenAtJoin = document.body.textContent;
    call.state.setCallingState(CallingState.JOINED);
  });
  vi.spyOn(call, 'leave').mockImplementation(async () => {
    seen.steps.push('leave');
    call.state.setCallingState(CallingState.LEFT);
  });
  return call;
}

function show(path: string) {
  const { sdk, chatClient, videoClient } = talk.current;
  if (!sdk || !chatClient || !videoClient) throw new Error('set up first');
  const { ChatRoot } = sdk.widgets;
  render(
    <I18nProvider>
      <MemoryRouter initialEntries={[path]}>
        <Steer />
        <ChatRoot client={chatClient} theme="messaging">
          <Routes>
            <Route path="/talk/conversation" element={<Conversation />} />
            <Route path="/" element={<p>home screen</p>} />
          </Routes>
        </ChatRoot>
        <RingingOverlay client={videoClient} />
      </MemoryRouter>
    </I18nProvider>,
  );
}

describe('answering a ring over a conversation screen, with the real video library', () => {
  it.each([
    { where: 'the same conversation', same: true },
    { where: 'another conversation', same: false },
  ])('while $where shows its chat: the call view is on screen before the call is joined, and leaving the screen leaves it', async ({ same }) => {
    const me = await backend.createPlayer({ nickname: 'me' });
    const ann = await backend.createPlayer({ nickname: 'ann' });
    const { raw } = await setUp(me);
    const called = await circleOf('Callers', [ann, me]);
    const shown = same ? called : await circleOf('Quiet corner', [me]);
    show(`/talk/conversation?kind=Circle&id=${shown}&mode=Text`);
    await screen.findByText(same ? 'Callers' : 'Quiet corner');
    await waitFor(() => expect(document.querySelector('.op-chat')).not.toBeNull());

    const seen: Seen = { steps: [], screenAtJoin: null };
    const callId = await callFrom(ann, called);
    await ring(raw, callId, called, seen);
    fireEvent.click(await screen.findByRole('button', { name: 'Answer' }));

    // The call's own screen, in voice, with the call view and its way out.
    await screen.findByRole('button', { name: 'Hang up' });
    await screen.findByText('Callers');
    expect(screen.getByRole('radio', { name: 'Voice' }).getAttribute('aria-checked')).toBe('true');
    expect(seen.steps.filter((step) => step === 'join')).toHaveLength(1);
    // Joined by the call view, which had said what the devices are: the call's defaults decide nothing.
    expect(seen.screenAtJoin).toContain('Joining the call...');
    expect(seen.steps.slice(0, seen.steps.indexOf('join'))).toEqual(['camera off', 'microphone on']);

    // Leaving the screen leaves the call.
    act(() => void go('/'));
    await screen.findByText('home screen');
    await waitFor(() => expect(seen.steps).toContain('leave'));
  });
});
