import { StreamVideoClient } from '@stream-io/video-react-sdk';
import { createServer } from 'node:net';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useSilentService } from '../../test/silentService.ts';
import { ConnectTimeoutError } from './connectTimeout.ts';
import { createStreamSdk } from './streamSdk.tsx';

// A service that takes every connection and never says a word: the libraries would wait on it.
const service = useSilentService();

/** An address where nothing listens: a connection there is refused at once. */
async function refusingOrigin(): Promise<string> {
  const probe = createServer();
  await new Promise<void>((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const address = probe.address();
  const port = typeof address === 'object' && address ? address.port : 0;
  await new Promise<void>((resolve) => probe.close(() => resolve()));
  return `http://127.0.0.1:${port}`;
}

afterEach(() => {
  vi.useRealTimers();
});

describe('talk adapter over the real libraries', () => {
  // With the clock held, the library's own waiting (15 s by default, in 50 ms steps) never
  // ends: only a failure that comes from the connection itself can settle the connect.
  it('fails a connect at once when the chat service refuses the connection', async () => {
    const sdk = createStreamSdk({ chatBaseURL: await refusingOrigin(), freshChatClients: true });
    const chat = sdk.chatClient('refused-key');
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval'] });
    await expect(chat.connectUser({ id: 'identity-r', name: 'Me' }, async () => 'header.payload.signature')).rejects.toThrow(/could not be reached/);
    vi.useRealTimers();
    expect(chat.connectedUserId()).toBeNull();
  });

  it('bounds a connect the service never answers by the time-out the video client has', async () => {
    const sdk = createStreamSdk({ chatBaseURL: service.origin, freshChatClients: true });
    // What the adapter asks of the video library: how long its client waits on its connection.
    let asked: { options?: { defaultWsTimeout?: number } } = {};
    const made = vi.spyOn(StreamVideoClient, 'getOrCreateInstance').mockImplementation((args) => {
      asked = args as typeof asked;
      throw new Error('not made here');
    });
    expect(() => sdk.createVideoClient('bounded-key', { id: 'identity-b', name: 'Me' }, async () => 't')).toThrow('not made here');
    made.mockRestore();
    const videoTimeout = asked.options?.defaultWsTimeout ?? 0;
    expect(videoTimeout).toBeGreaterThan(0);
    const chat = sdk.chatClient('silent-default-key');
    vi.useFakeTimers({ toFake: ['setTimeout', 'setInterval'] });
    const settled = chat.connectUser({ id: 'identity-s', name: 'Me' }, async () => 'header.payload.signature').then(
      () => 'connected',
      (error: unknown) => error,
    );
    let outcome: unknown = 'waiting';
    void settled.then((value) => (outcome = value));
    await vi.advanceTimersByTimeAsync(videoTimeout);
    expect(outcome).toBeInstanceOf(Error);
    vi.useRealTimers();
    await chat.disconnectUser().catch(() => undefined);
  });

  it('keeps one chat client per page and API key', () => {
    const sdk = createStreamSdk({ chatBaseURL: service.origin, freshChatClients: true });
    const first = sdk.chatClient('key-1');
    expect(sdk.chatClient('key-1')).toBe(first);
    expect(first.connectedUserId()).toBeNull();
    expect(sdk.chatClient('key-2')).not.toBe(first);
  });

  it('gives up on a connect that the service never answers, on our own time-out', async () => {
    const sdk = createStreamSdk({ chatBaseURL: service.origin, freshChatClients: true, connectTimeoutMs: 400 });
    const chat = sdk.chatClient('silent-key');
    let asked = 0;
    const started = Date.now();
    await expect(
      chat.connectUser({ id: 'identity-a', name: 'Me' }, async () => {
        asked += 1;
        return 'header.payload.signature';
      }),
    ).rejects.toBeInstanceOf(ConnectTimeoutError);
    expect(Date.now() - started).toBeLessThan(5_000);
    expect(asked).toBeGreaterThan(0);
    await chat.disconnectUser().catch(() => undefined);
  });

  it('makes one video client per key and user, asks our token provider, and keeps a call and its snapshot stable', async () => {
    const sdk = createStreamSdk({ videoBaseURL: service.origin, videoLocationHintUrl: `${service.origin}/hint` });
    let asked = 0;
    // Never answers: the client waits for it and sends nothing anywhere.
    const provider = () => {
      asked += 1;
      return new Promise<string>(() => undefined);
    };
    const video = sdk.createVideoClient('video-key', { id: 'identity-v', name: 'Me' }, provider);
    const again = sdk.createVideoClient('video-key', { id: 'identity-v', name: 'Me' }, provider);
    expect(again).toBe(video);
    const call = video.call('default', 'c1');
    expect(again.call('default', 'c1')).toBe(call);
    expect(call.state.get()).toBe(call.state.get());
    expect(call.state.get()).toMatchObject({ callingState: 'idle', ringing: false, participants: [], cameraDefaultOn: false });
    expect(video.calls.get()).toBe(video.calls.get());
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(asked).toBe(1);
    // The library itself rejects a second ring as busy.
    const instances = (StreamVideoClient as unknown as { _instances: Map<string, { rejectCallWhenBusy: boolean }> })._instances;
    expect([...instances.values()].map((c) => c.rejectCallWhenBusy)).toEqual([true]);
  });
});
