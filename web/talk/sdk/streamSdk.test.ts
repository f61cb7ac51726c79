import { StreamVideoClient } from '@stream-io/video-react-sdk';
import { createServer, type Server, type Socket } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ConnectTimeoutError } from './connectTimeout.ts';
import { createStreamSdk } from './streamSdk.tsx';

// A server that takes the connection and never says a word: the libraries would wait on it.
let server: Server;
let origin = '';
const sockets = new Set<Socket>();
beforeAll(async () => {
  server = createServer((socket) => {
    sockets.add(socket);
    socket.on('error', () => undefined);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const address = server.address();
  origin = `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`;
});
// Left to end with the test run: cutting the silent connections would only make the library's
// own pending upgrade request fail loudly after the test has passed.
afterAll(() => {
  for (const socket of sockets) socket.unref();
  server.unref();
});

describe('talk adapter over the real libraries', () => {
  it('keeps one chat client per page and API key', () => {
    const sdk = createStreamSdk({ chatBaseURL: origin, freshChatClients: true });
    const first = sdk.chatClient('key-1');
    expect(sdk.chatClient('key-1')).toBe(first);
    expect(first.connectedUserId()).toBeNull();
    expect(sdk.chatClient('key-2')).not.toBe(first);
  });

  it('gives up on a connect that the service never answers, on our own time-out', async () => {
    const sdk = createStreamSdk({ chatBaseURL: origin, freshChatClients: true, connectTimeoutMs: 400 });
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
    const sdk = createStreamSdk({ videoBaseURL: origin, videoLocationHintUrl: `${origin}/hint` });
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
