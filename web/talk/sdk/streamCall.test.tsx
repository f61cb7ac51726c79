// The call view over the real video library and its widgets: what the stand-in service would
// hide (where the library plays the others' sound, how it keeps its tiles memoised, how it
// rejects a second ring) only shows against the real thing.
import { CallingState, OwnCapability, SfuModels, StreamVideoClient, type Call, type StreamVideoParticipant } from '@stream-io/video-react-sdk';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { MemoryRouter } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import type { TalkParticipant } from '../../api/talk.ts';
import { I18nProvider } from '../../i18n/index.ts';
import type { Talk } from '../talk.tsx';
import { CallStage } from '../CallStage.tsx';
import { CallView } from '../CallView.tsx';
import type { TalkMuting } from '../muting.ts';
import { RingingOverlay } from '../RingingOverlay.tsx';
import { useSilentService } from '../../test/silentService.ts';
import { stillMedia } from '../../test/stillMedia.ts';
import { createStreamSdk } from './streamSdk.tsx';
import type { TalkSdk, VideoClient } from './types.ts';

const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('../talk.tsx', () => ({ useTalk: () => talk.current }));

const service = useSilentService();

beforeEach(stillMedia);

let seq = 0;
// Every client made here stops trying to reach the service once its test is over.
const made: StreamVideoClient[] = [];
afterEach(async () => {
  await Promise.all(made.splice(0).map((client) => client.disconnectUser(100).catch(() => undefined)));
});

interface Fixture {
  sdk: TalkSdk;
  video: VideoClient;
  raw: StreamVideoClient;
}
function fixture(): Fixture {
  const sdk = createStreamSdk({ videoBaseURL: service.origin, videoLocationHintUrl: `${service.origin}/hint` });
  const user = { id: `id-me-${++seq}`, name: 'Me' };
  const tokenProvider = async () => 'header.payload.signature';
  const video = sdk.createVideoClient('call-key', user, tokenProvider);
  const raw = StreamVideoClient.getOrCreateInstance({ apiKey: 'call-key', user: { ...user, type: 'authenticated' }, tokenProvider });
  made.push(raw);
  talk.current = { status: 'connected', error: null, chatClient: null, videoClient: video, userId: user.id, videoSupported: true, sdk, eligible: true, settling: false, connect: () => undefined, retry: () => undefined };
  return { sdk, video, raw };
}

/** A call this client takes part in already (as one answered in the ringing overlay is). */
function joinedCall({ raw }: Fixture, id: string): Call {
  const call = raw.call('default', id);
  (raw as unknown as { writeableStateStore: { registerCall(c: Call): void } }).writeableStateStore.registerCall(call);
  call.state.setCallingState(CallingState.JOINED);
  // No camera or microphone in jsdom; the call view switches them, the test does not need them.
  vi.spyOn(call.camera, 'enable').mockResolvedValue(undefined);
  vi.spyOn(call.camera, 'disable').mockResolvedValue(undefined);
  vi.spyOn(call.microphone, 'enable').mockResolvedValue(undefined);
  vi.spyOn(call.microphone, 'disable').mockResolvedValue(undefined);
  vi.spyOn(call, 'leave').mockResolvedValue(undefined);
  return call;
}

function fakeStream(): MediaStream {
  const tracks = [{ kind: 'audio', enabled: true, muted: false, readyState: 'live', id: `t-${++seq}`, addEventListener() {}, removeEventListener() {} }];
  return { id: `ms-${seq}`, active: true, getAudioTracks: () => tracks, getVideoTracks: () => [], getTracks: () => tracks, addEventListener() {}, removeEventListener() {} } as unknown as MediaStream;
}

function participant(userId: string, name: string, over: Partial<StreamVideoParticipant> = {}): StreamVideoParticipant {
  return {
    sessionId: `s-${userId}`,
    userId,
    name,
    image: '',
    roles: [],
    custom: {},
    publishedTracks: [],
    isSpeaking: false,
    isDominantSpeaker: false,
    audioLevel: 0,
    connectionQuality: 0,
    trackLookupPrefix: `p-${userId}`,
    isLocalParticipant: false,
    ...over,
  } as unknown as StreamVideoParticipant;
}

const me = (userId: string) => participant(userId, 'Me', { isLocalParticipant: true, publishedTracks: [SfuModels.TrackType.AUDIO], audioStream: fakeStream() });
const speaker = (userId: string, name: string) => participant(userId, name, { publishedTracks: [SfuModels.TrackType.AUDIO], audioStream: fakeStream() });

const record = (playerId: string, identityId: string, name: string, isMe = false): TalkParticipant => ({
  playerId, identityId, name, isMe, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: ['Voice'], consentedToDeletion: false,
});

function muting(userId: string, over: Partial<TalkMuting> = {}): TalkMuting {
  return {
    kind: 'Connection', sessionId: 'rec-1', circleId: null, canManage: false, mutes: [], myPlayerId: 'me', myIdentityId: userId, token: 'tok',
    participants: [record('me', userId, 'Me', true), record('ann', 'id-ann', 'Ann'), record('bob', 'id-bob', 'Bob')],
    refresh: async () => undefined, ...over,
  };
}

/** The audio elements on the page, by the user they play. */
const playing = () => [...document.querySelectorAll('audio')].map((a) => a.getAttribute('data-user-id'));

function ShownCall({ f, callId, initialVideo }: { f: Fixture; callId: string; initialVideo: boolean }) {
  const [video, setVideo] = useState(initialVideo);
  const m = muting(f.video.userId);
  return (
    <CallView
      callType="default"
      callId={callId}
      video={video}
      participants={m.participants}
      onMode={(mode) => setVideo(mode === 'Video')}
      onTalkSeconds={() => undefined}
      muting={m}
    />
  );
}

describe('a call over the real video widgets', () => {
  it.each([
    { mode: 'Voice', video: false },
    { mode: 'Video', video: true },
  ])('plays every remote participant with sound, once, in $mode and after switching the mode', async ({ video }) => {
    const f = fixture();
    const call = joinedCall(f, `sound-${video}`);
    call.state.setParticipants([me(f.video.userId), speaker('id-ann', 'Ann'), speaker('id-bob', 'Bob'), participant('id-quiet', 'Quiet')]);
    render(
      <I18nProvider>
        <ShownCall f={f} callId={call.id} initialVideo={video} />
      </I18nProvider>,
    );
    await screen.findAllByText(/Ann/);
    await waitFor(() => expect(playing().sort()).toEqual(['id-ann', 'id-bob']));
    // The library binds the participant's own stream to the element it plays.
    await waitFor(() => expect((document.querySelector('audio[data-user-id="id-ann"]') as HTMLAudioElement).srcObject).toBe(call.state.participants[1]?.audioStream));

    // Video to voice and back: the sound goes on, never twice.
    fireEvent.click(video ? screen.getByRole('button', { name: /leave|hang up/i }) : screen.getByRole('button', { name: 'Camera on' }));
    if (video) await screen.findByRole('button', { name: 'Camera on' });
    else await waitFor(() => expect(document.querySelector('.op-call-stage')).not.toBeNull());
    expect(playing().sort()).toEqual(['id-ann', 'id-bob']);
  });

  it('updates a tile\'s mute badge as soon as it changes, and opens the sheet from anywhere on a remote tile', async () => {
    const f = fixture();
    const call = joinedCall(f, 'tiles');
    call.state.setParticipants([me(f.video.userId), speaker('id-ann', 'Ann')]);
    const CallScope = f.sdk.widgets.CallScope;
    const pressed: string[] = [];
    function Stage() {
      const [badge, setBadge] = useState('none');
      return (
        <>
          <button type="button" onClick={() => setBadge('Muted by you')}>mute Ann</button>
          <CallStage onHangup={() => undefined} badgeFor={(userId) => (userId === 'id-ann' && badge !== 'none' ? <span>{badge}</span> : null)} onParticipantPress={(u) => pressed.push(u)} />
        </>
      );
    }
    render(
      <I18nProvider>
        <CallScope call={f.video.call('default', call.id)}>
          <Stage />
        </CallScope>
      </I18nProvider>,
    );
    // A tile is the participant view the widgets draw, with its name bar inside.
    const tileOf = (name: string) => [...document.querySelectorAll<HTMLElement>('.str-video__participant-view')].find((el) => el.textContent?.includes(name));
    await waitFor(() => expect(tileOf('Ann')).toBeTruthy());
    expect(screen.queryByText('Muted by you')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'mute Ann' }));
    await screen.findByText('Muted by you');

    // The tile itself, away from its name bar.
    const tile = tileOf('Ann') as HTMLElement;
    fireEvent.click(tile);
    expect(pressed).toEqual(['id-ann']);
    tile.focus();
    fireEvent.keyDown(tile, { key: 'Enter' });
    fireEvent.keyDown(tile, { key: ' ' });
    expect(pressed).toEqual(['id-ann', 'id-ann', 'id-ann']);
    // A control of the tile's own (the badge, the widgets' menu) is that control's press alone.
    fireEvent.click(screen.getByRole('button', { name: 'mute Ann' }));
    const own = tile.querySelector('button');
    if (own) fireEvent.click(own);
    expect(pressed).toEqual(['id-ann', 'id-ann', 'id-ann']);
    // The member's own tile opens nothing.
    const mine = tileOf('Me');
    expect(mine).toBeTruthy();
    fireEvent.click(mine as HTMLElement);
    expect(pressed).toHaveLength(3);
  });

  // The library listens for speech under a muted microphone only for a member who may send
  // audio: a member held muted by the call itself would never be heard asking.
  it('asks the others to let a member speak whom the call does not let send audio, once they speak', async () => {
    const f = fixture();
    const call = joinedCall(f, 'held');
    call.state.setOwnCapabilities([OwnCapability.JOIN_CALL]);
    call.state.setParticipants([me(f.video.userId), speaker('id-ann', 'Ann')]);
    const sent = vi.spyOn(call, 'sendCustomEvent').mockResolvedValue({} as never);
    // A microphone that hears speech: what the page offers the library for listening.
    const listening = new Set<string>();
    const microphone = () => {
      const id = `mic-${++seq}`;
      listening.add(id);
      const track = { kind: 'audio', enabled: true, readyState: 'live', id, stop: () => listening.delete(id), getSettings: () => ({}), addEventListener() {}, removeEventListener() {} };
      return { id, active: true, getAudioTracks: () => [track], getVideoTracks: () => [], getTracks: () => [track], removeTrack() {} } as unknown as MediaStream;
    };
    const mediaDevices = { getUserMedia: vi.fn(async () => microphone()), enumerateDevices: async () => [], addEventListener() {}, removeEventListener() {} };
    Object.defineProperty(navigator, 'mediaDevices', { configurable: true, value: mediaDevices });
    onTestFinished(() => {
      delete (navigator as { mediaDevices?: unknown }).mediaDevices;
    });
    class LoudAudio {
      createAnalyser() {
        return { fftSize: 0, frequencyBinCount: 8, getByteFrequencyData: (data: Uint8Array) => data.fill(255), disconnect() {} };
      }
      createMediaStreamSource() {
        return { connect() {}, disconnect() {} };
      }
      close() {
        return Promise.resolve();
      }
    }
    vi.stubGlobal('AudioContext', LoudAudio);
    const m = muting(f.video.userId);
    render(
      <I18nProvider>
        <CallView callType="default" callId={call.id} video={false} participants={m.participants} onMode={() => undefined} onTalkSeconds={() => undefined} muting={m} />
      </I18nProvider>,
    );
    await screen.findByText('You are muted');
    await waitFor(() => expect(sent).toHaveBeenCalledWith({ type: 'op_wants_to_speak' }), { timeout: 5_000 });
    expect(sent).toHaveBeenCalledTimes(1);
    expect(listening.size).toBe(1);

    // The library leaves the call (it ended for everyone) while its view is still up: the
    // microphone is listened to no more.
    act(() => call.state.setCallingState(CallingState.LEFT));
    await waitFor(() => expect(listening.size).toBe(0));
  });

  it('lets a second ring be rejected as busy by the library, and shows only the first', async () => {
    const f = fixture();
    render(
      <MemoryRouter>
        <I18nProvider>
          <RingingOverlay client={f.video} />
        </I18nProvider>
      </MemoryRouter>,
    );
    const ring = (id: string, name: string) =>
      act(async () => {
        // The library's own handler of a ring from the service (private to its types).
        void (f.raw as unknown as { initCallFromEvent(event: unknown): Promise<void> }).initCallFromEvent({
          type: 'call.ring',
          call_cid: `default:${id}`,
          created_at: new Date().toISOString(),
          members: [],
          user: { id: `u-${name}`, name },
          video: false,
          call: {
            type: 'default', id, cid: `default:${id}`, created_by: { id: `u-${name}`, name, role: 'user', custom: {}, teams: [], created_at: '', updated_at: '' },
            custom: {}, settings: {
              ring: { auto_cancel_timeout_ms: 30_000, incoming_call_timeout_ms: 30_000 },
              video: { camera_default_on: false, enabled: true, target_resolution: { width: 640, height: 480 } },
              audio: { mic_default_on: true, default_device: 'speaker' },
              screensharing: { enabled: false, target_resolution: { width: 1280, height: 720 } },
            },
            backstage: false, blocked_user_ids: [], created_at: '', updated_at: '', current_session_id: '', recording: false, transcribing: false, captioning: false,
            ingress: { rtmp: { address: '' } }, egress: {}, session: null,
          },
        });
        await new Promise((resolve) => setTimeout(resolve, 50));
      });
    await ring('one', 'Ann');
    await screen.findByText('Ann');
    // What the library sends to the service; it waits for a connection that never comes.
    const sent = vi.spyOn(f.raw.streamClient, 'post').mockImplementation(() => new Promise(() => undefined));
    await ring('two', 'Bob');
    await waitFor(() => expect(sent).toHaveBeenCalledWith('/call/default/two/reject', { reason: 'busy' }));
    expect(screen.queryByText('Bob')).toBeNull();
    expect(screen.getByText('Ann')).toBeTruthy();
  });
});
