import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation } from 'react-router';
import { I18nProvider } from '../i18n/index.ts';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { createFakeTalkSdk, type FakeCall, type FakeChatClient, type FakeTalkSdk } from './sdk/fakeSdk.tsx';
import { makeTokenProvider, SIGNED_OUT } from './tokenProvider.ts';
import { endSessionEra } from '../state/answerGuard.ts';
import type { TalkAccess } from './talkAccess.ts';
import { TalkProvider, useTalk } from './talk.tsx';
import { ConnectTimeoutError } from './sdk/connectTimeout.ts';
import { saveTalkCache } from '../platform/storage.ts';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const access = vi.hoisted(() => ({ current: { status: 'signedOut', playerId: null, token: null, identity: null } as TalkAccess }));
vi.mock('./talkAccess.ts', () => ({ useTalkAccess: () => access.current }));

const backend = useTestBackend(target);
const identity = (id: string, name = 'Me') => ({ id, name, imageUrl: null, isDefault: true, createdAt: 0 });

let sdk: FakeTalkSdk;
beforeEach(() => {
  localStorage.clear();
  sdk = createFakeTalkSdk();
  access.current = { status: 'signedOut', playerId: null, token: null, identity: null };
  globalThis.RTCPeerConnection ??= function RTCPeerConnection() {} as unknown as typeof RTCPeerConnection;
});

async function signIn(nickname = 'alice') {
  const player = await backend.createPlayer({ nickname });
  return player;
}

const seen = { path: '' };
function Where() {
  const location = useLocation();
  seen.path = location.pathname + location.search;
  return null;
}

function renderTalk(loadSdk: () => Promise<FakeTalkSdk> = async () => sdk) {
  const wrapper = ({ children }: { children?: ReactNode }) => (
    <MemoryRouter>
      <I18nProvider>
        <TalkProvider loadSdk={loadSdk}>{children}</TalkProvider>
        <Where />
      </I18nProvider>
    </MemoryRouter>
  );
  return renderHook(() => useTalk(), { wrapper });
}

/** A member signed in as identity-a with the talk connection made; the hook and the video client it made. */
async function connectedTalk() {
  const player = await signIn();
  access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
  const hook = renderTalk();
  act(() => hook.result.current.connect());
  await waitFor(() => expect(hook.result.current.status).toBe('connected'));
  return { hook, video: sdk.video[0]! };
}

const tokenCalls = async () => (await backend.requests()).filter((r) => r.path === '/api/mobile/talk/token');

describe('TalkProvider', () => {
  it('connects only when asked, and as a new identity only after the old one was disconnected', async () => {
    const player = await signIn();
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
    const hook = renderTalk();
    expect(hook.result.current.status).toBe('idle');
    act(() => hook.result.current.connect());
    await waitFor(() => expect(hook.result.current.status).toBe('connected'));
    const chat = sdk.chat.get('op-test-talk-key');
    expect(chat?.connectedUserId()).toBe('identity-a');
    // What is kept of the connection names it, and holds no service token.
    expect(JSON.parse(localStorage.getItem('op.talk.cache') ?? '{}')).toEqual({ apiKey: 'op-test-talk-key', userId: 'identity-a', identityId: 'identity-a', name: 'Me', image: null });
    expect(hook.result.current.videoClient?.userId).toBe('identity-a');

    // The second identity's token is asked only once the first identity's clients are gone.
    const order: string[] = [];
    const disconnect = chat!.disconnectUser.bind(chat);
    chat!.disconnectUser = async () => {
      order.push('disconnect');
      await disconnect();
    };
    const realFetch = globalThis.fetch;
    const spy = vi.spyOn(globalThis, 'fetch').mockImplementation((input, init) => {
      if (String(input).includes('/talk/token')) order.push(`token ${new URL(String(input)).searchParams.get('identityId')}`);
      return realFetch(input, init);
    });
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/token', status: 200, body: { token: 't', apiKey: 'op-test-talk-key', userId: 'identity-b' } });
    access.current = { ...access.current, identity: identity('identity-b', 'Work') };
    hook.rerender();
    await waitFor(() => expect(hook.result.current.status).toBe('connected'));
    spy.mockRestore();
    expect(order.slice(0, 2)).toEqual(['disconnect', 'token identity-b']);
    expect(chat?.connectedUserId()).toBe('identity-b');
    expect(sdk.video[0]?.disconnected).toBe(true);
  });

  it.each([
    { name: 'the start or the identity store still settling', over: { status: 'loading' as const, token: null, identity: null }, eligible: false, settling: true },
    { name: 'a placeholder identity with a token to take it to the backend', over: { identity: identity('local-abcd1234') }, eligible: false, settling: true },
    { name: 'a placeholder identity and no token', over: { token: null, identity: identity('local-abcd1234') }, eligible: false, settling: false },
    { name: 'no token', over: { token: null }, eligible: false, settling: false },
    { name: 'no identity at all', over: { identity: null }, eligible: false, settling: false },
    { name: 'a token and a real identity', over: {}, eligible: true, settling: false },
  ])('tells settling apart from a sign-in that is needed: $name', ({ over, eligible, settling }) => {
    access.current = { status: 'signedIn', playerId: 'p-1', token: 'bearer', identity: identity('identity-a'), ...over };
    const hook = renderTalk();
    expect(hook.result.current.eligible).toBe(eligible);
    expect(hook.result.current.settling).toBe(settling);
  });

  it('a placeholder identity makes no token request; a failed run stays failed until the identity changes', async () => {
    const player = await signIn();
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('local-abcd1234') };
    const hook = renderTalk();
    act(() => hook.result.current.connect());
    await new Promise((r) => setTimeout(r, 50));
    expect(hook.result.current.eligible).toBe(false);
    expect(await tokenCalls()).toHaveLength(0);

    await backend.canned({ method: 'GET', path: '/api/mobile/talk/token', status: 403, body: { error: 'That identity is not one of yours.', code: 'identity_not_yours' } });
    access.current = { ...access.current, identity: identity('identity-x') };
    hook.rerender();
    await waitFor(() => expect(hook.result.current.status).toBe('failed'));
    expect(hook.result.current.error).toBeTruthy();
    // Asking again (the talk area opened once more) does not try again.
    act(() => hook.result.current.connect());
    await new Promise((r) => setTimeout(r, 50));
    expect(await tokenCalls()).toHaveLength(1);
    expect(hook.result.current.status).toBe('failed');
  });

  it.each([
    { name: 'code talk_not_configured', canned: { status: 503, body: { error: 'x', code: 'talk_not_configured' } }, status: 'unavailable', error: 'x' },
    { name: 'status 503 alone', canned: { status: 503, body: { error: 'maintenance' } }, status: 'unavailable', error: 'maintenance' },
    // The words of a message never decide it: an id may well hold "503".
    { name: 'a 404 whose message holds 503', canned: { status: 404, body: { error: 'no identity id-503', code: 'identity_not_found' } }, status: 'failed', error: 'no identity id-503' },
    { name: 'a 429', canned: { status: 429, body: { error: 'Slow down', code: 'rate_limited' } }, status: 'failed', error: 'Slow down' },
    // Without a message of the server's, the key for the screen to translate; never the diagnostic.
    { name: 'a dropped connection', canned: { drop: true }, status: 'failed', error: 'errors.network' },
    { name: 'an HTML page', canned: { status: 200, body: '<html>portal</html>', headers: { 'Content-Type': 'text/html' } }, status: 'failed', error: 'errors.generic' },
  ])('unavailable is decided by status and code; the failure stays until the member tries again: $name', async ({ canned, status, error }) => {
    const player = await signIn();
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/token', ...canned, times: 1 });
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
    const hook = renderTalk();
    act(() => hook.result.current.connect());
    await waitFor(() => expect(hook.result.current.status).toBe(status));
    expect(hook.result.current.error).toBe(error);
    // The area opened again (or another of its screens) asks again: nothing is tried again.
    act(() => hook.result.current.connect());
    await new Promise((r) => setTimeout(r, 50));
    expect(hook.result.current.status).toBe(status);
    expect(await tokenCalls()).toHaveLength(1);
    // The member's "Try again" does, once (the chat connect asks for a token of its own).
    act(() => hook.result.current.retry());
    await waitFor(() => expect(hook.result.current.status).toBe('connected'));
    expect(hook.result.current.error).toBeNull();
    const made = (await tokenCalls()).length;
    act(() => hook.result.current.retry());
    await new Promise((r) => setTimeout(r, 50));
    expect(await tokenCalls()).toHaveLength(made);
    expect(hook.result.current.status).toBe('connected');
  });

  it.each([
    { name: "the chat library's JSON record", failure: new Error(JSON.stringify({ code: '', StatusCode: '', message: 'initial WS connection could not be established', isWSFailure: true })), error: 'initial WS connection could not be established' },
    { name: 'plain words', failure: new Error('socket closed'), error: 'socket closed' },
    { name: 'our own time-out, which says no more than the screen', failure: new ConnectTimeoutError(20_000), error: null },
  ])('a chat connection that fails keeps as its detail $name', async ({ failure, error }) => {
    const player = await signIn();
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
    (sdk.chatClient('op-test-talk-key') as FakeChatClient).failConnect = failure;
    const hook = renderTalk();
    act(() => hook.result.current.connect());
    await waitFor(() => expect(hook.result.current.status).toBe('failed'));
    expect(hook.result.current.error).toBe(error);
  });

  it.each([
    { name: 'an empty object', body: {} },
    { name: 'a list', body: [] },
    { name: 'no API key', body: { token: 't', apiKey: '', userId: 'identity-a' } },
    { name: 'no user id', body: { token: 't', apiKey: 'op-test-talk-key', userId: '' } },
    { name: 'a number for the token', body: { token: 7, apiKey: 'op-test-talk-key', userId: 'identity-a' } },
  ])('a token answer that is no token fails the run and keeps nothing: $name', async ({ body }) => {
    const player = await signIn();
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/token', status: 200, body });
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
    const hook = renderTalk();
    act(() => hook.result.current.connect());
    await waitFor(() => expect(hook.result.current.status).toBe('failed'));
    expect(localStorage.getItem('op.talk.cache')).toBeNull();
    expect([...sdk.chat.values()].map((chat) => chat.connectedUserId()).filter((id) => id !== null)).toEqual([]);
    await expect(makeTokenProvider('identity-a', () => player.token)()).rejects.toThrow();
  });

  it('connects at start when the stored connection belongs to the selected identity, and forgets it at sign-out', async () => {
    const player = await signIn();
    await saveTalkCache({ apiKey: 'k', userId: 'identity-a', identityId: 'identity-a', name: 'Me', image: null });
    access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
    const hook = renderTalk();
    await waitFor(() => expect(hook.result.current.status).toBe('connected'));
    access.current = { status: 'signedOut', playerId: null, token: null, identity: null };
    hook.rerender();
    await waitFor(() => expect(localStorage.getItem('op.talk.cache')).toBeNull());
    expect(hook.result.current.status).toBe('idle');
  });

  it('without WebRTC loads nothing at start for a stored connection (nothing could ring), and connects when asked', async () => {
    vi.stubGlobal('RTCPeerConnection', undefined);
    try {
      const player = await signIn();
      await saveTalkCache({ apiKey: 'k', userId: 'identity-a', identityId: 'identity-a', name: 'Me', image: null });
      access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: identity('identity-a') };
      const load = vi.fn(async () => sdk);
      const hook = renderTalk(load);
      await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
      expect(load).not.toHaveBeenCalled();
      expect(await tokenCalls()).toHaveLength(0);
      expect(hook.result.current.videoSupported).toBe(false);
      act(() => hook.result.current.connect());
      await waitFor(() => expect(hook.result.current.status).toBe('connected'));
      expect(hook.result.current.videoClient).toBeNull();
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it('does not connect the next member on the same device because the one before had asked', async () => {
    const [alice, bob] = [await signIn('alice'), await signIn('bob')];
    // Asked while the sign-in is still being restored (a page opened on a talk screen).
    const hook = renderTalk();
    act(() => hook.result.current.connect());
    access.current = { status: 'signedIn', playerId: alice.playerId, token: alice.token, identity: identity('identity-a') };
    hook.rerender();
    await waitFor(() => expect(hook.result.current.status).toBe('connected'));
    access.current = { status: 'signedOut', playerId: null, token: null, identity: null };
    hook.rerender();
    access.current = { status: 'signedIn', playerId: bob.playerId, token: bob.token, identity: identity('identity-b', 'Bob') };
    hook.rerender();
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(hook.result.current.status).toBe('idle');
    expect((await tokenCalls()).map((r) => r.query.identityId)).not.toContain('identity-b');
    expect(localStorage.getItem('op.talk.cache')).toBeNull();
  });

  // The library's own rejection of a second ring as busy is tested against the library itself
  // (talk/sdk/streamCall.test.tsx).
  it('shows a ringing call over everything; answering opens its conversation, whose call view is the one to join it', async () => {
    const { video } = await connectedTalk();
    act(() => void video.ring({ id: 'one', custom: { op_target_kind: 'Circle', op_target_id: 'c1' }, creator: { id: 'u1', name: 'Ann', image: null } }));
    await waitFor(() => expect(document.body.textContent).toContain('Incoming call - Voice'));

    // Answering opens the call's conversation and the overlay goes; nothing is joined out of sight.
    fireEvent.click(screen.getByRole('button', { name: 'Answer' }));
    await waitFor(() => expect(seen.path).toBe('/talk/conversation?kind=Circle&id=c1&mode=Voice'));
    expect((video.list.get()[0] as FakeCall).joins).toBe(0);
    expect(document.body.textContent).not.toContain('Incoming call');
  });

  it('declines a ring on escape but not on a click beside the sheet, and offers no answer to a ring without a conversation', async () => {
    const { video } = await connectedTalk();
    let ring!: FakeCall;
    act(() => {
      ring = video.ring({ id: 'one' });
    });
    const sheet = (await screen.findByText('Incoming call - Voice')).closest('[role=dialog]') as HTMLElement;
    // The backdrop around the sheet, pressed as a pointer would.
    const backdrop = sheet.parentElement as HTMLElement;
    fireEvent.pointerDown(backdrop);
    fireEvent.mouseDown(backdrop);
    fireEvent.click(backdrop);
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(ring.declines).toBe(0);
    screen.getByText('Incoming call - Voice');
    fireEvent.keyUp(window, { key: 'Escape' });
    await waitFor(() => expect(ring.declines).toBe(1));
    act(() => {
      ring = video.ring({ id: 'two', cameraDefaultOn: true });
    });
    await screen.findByText('Incoming call - Video');
    // No screen to be answered on: answering would be a call out of sight.
    const before = seen.path;
    const answer = screen.getByRole('button', { name: 'Answer' }) as HTMLButtonElement;
    expect(answer.disabled).toBe(true);
    fireEvent.click(answer);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(ring.joins).toBe(0);
    expect(seen.path).toBe(before);
    fireEvent.click(screen.getByRole('button', { name: 'Decline' }));
    await waitFor(() => expect(ring.declines).toBe(1));
  });
});

describe('token provider', () => {
  it('fails "signed out" without a token or identity, and once the sign-in session ended', async () => {
    const player = await signIn();
    await expect(makeTokenProvider(null, () => player.token)()).rejects.toThrow(SIGNED_OUT);
    await expect(makeTokenProvider('identity-a', () => null)()).rejects.toThrow(SIGNED_OUT);
    const provider = makeTokenProvider('identity-a', () => player.token);
    await expect(provider()).resolves.toMatch(/^test-talk-/);
    endSessionEra();
    await expect(provider()).rejects.toThrow(SIGNED_OUT);
  });

  it('asks for the identity of its own run, whatever is selected later', async () => {
    const { hook } = await connectedTalk();
    // The provider the chat library was given for the connected run.
    const provider = sdk.chat.get('op-test-talk-key')?.tokenProvider;
    expect(provider).toBeTruthy();
    const askedFor = async (id: string) => (await tokenCalls()).filter((r) => r.query.identityId === id).length;
    const before = await askedFor('identity-a');
    access.current = { ...access.current, identity: identity('identity-b', 'Work') };
    hook.rerender();
    await waitFor(() => expect(hook.result.current.status).not.toBe('connecting'));
    await expect(provider?.()).resolves.toMatch(/^test-talk-/);
    expect(await askedFor('identity-a')).toBe(before + 1);
  });
});
