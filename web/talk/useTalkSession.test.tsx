import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/index.ts';
import type { TalkAccess } from './talkAccess.ts';
import { useTestBackend } from '../test/testBackend.ts';
import { useTalkSession } from './useTalkSession.ts';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const access = vi.hoisted(() => ({ current: null as unknown as TalkAccess }));
vi.mock('./talkAccess.ts', () => ({ useTalkAccess: () => access.current }));
vi.mock('../state/session.tsx', () => ({ useAppSession: () => ({ sessionId: 'app-1' }) }));

const backend = useTestBackend(target);
const wrapper = ({ children }: { children?: ReactNode }) => <I18nProvider>{children}</I18nProvider>;

async function setUp() {
  const player = await backend.createPlayer({ nickname: 'alice' });
  const { id: circleId } = (await backend.control('POST', '/circles', { name: 'Crew', type: 'Family', members: [{ playerId: player.playerId, role: 'Owner' }] })) as { id: string };
  access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: { id: 'identity-a', name: 'Alice', imageUrl: null, isDefault: true, createdAt: 0 } };
  const hook = renderHook(({ id }) => useTalkSession('Circle', id, 'Text'), { wrapper, initialProps: { id: circleId } });
  await waitFor(() => expect(hook.result.current.opened).not.toBeNull());
  return { hook, circleId };
}

beforeEach(() => localStorage.clear());

describe('useTalkSession', () => {
  it('opens without a record, starts one, and sends the app session with the mode', async () => {
    const { hook } = await setUp();
    expect(hook.result.current.session).toBeNull();
    expect(hook.result.current.opened?.channel.id).toMatch(/^circle-/);
    await act(() => hook.result.current.start());
    expect(hook.result.current.session?.endedUtc).toBeNull();
    const opens = (await backend.requests()).filter((r) => r.path === '/api/mobile/talk/open');
    expect(opens.at(-1)?.body).toMatchObject({ gameSessionId: 'app-1', mode: 'Text', startIfNone: true, targetKind: 'Circle' });
  });

  it('drops a mode switch answer that lands after the record ended', async () => {
    const { hook } = await setUp();
    await act(() => hook.result.current.start());
    const running = hook.result.current.session;
    await backend.canned({ method: 'POST', path: '/api/mobile/talk/heartbeat', status: 200, body: running, delay: 300, times: 1 });
    let switching!: Promise<void>;
    act(() => {
      switching = hook.result.current.setMode('Voice');
    });
    await act(async () => {
      expect(await hook.result.current.end()).not.toBeNull();
    });
    expect(hook.result.current.session).toBeNull();
    await act(() => switching);
    // The late answer carried the running record: it must not come back on screen.
    expect(hook.result.current.session).toBeNull();
    expect(hook.result.current.call).toBeNull();
    expect(hook.result.current.mode).toBe('Text');
  });

  it('drops a start answer that lands after the target changed, and leaves the record it had', async () => {
    const { hook, circleId } = await setUp();
    const { id: other } = (await backend.control('POST', '/circles', { name: 'Other', type: 'Family', members: [{ playerId: access.current.playerId, role: 'Member' }] })) as { id: string };
    await act(() => hook.result.current.start());
    const had = hook.result.current.session?.id;
    await backend.canned({ method: 'POST', path: '/api/mobile/talk/open', status: 200, body: { channel: { type: 'messaging', id: `circle-${circleId}` }, call: null, session: hook.result.current.session, targetName: 'Crew' }, delay: 300, times: 1 });
    let starting!: Promise<void>;
    act(() => {
      starting = hook.result.current.start();
    });
    hook.rerender({ id: other });
    await act(() => starting);
    await waitFor(() => expect(hook.result.current.opened?.channel.id).toBe(`circle-${other}`));
    expect(hook.result.current.session).toBeNull();
    const leaves = (await backend.requests()).filter((r) => r.path === '/api/mobile/talk/leave');
    expect(leaves.map((r) => (r.body as { sessionId: string }).sessionId)).toEqual([had]);
  });

  it('forgets a record the backend ended, keeping the mode', async () => {
    const { hook } = await setUp();
    await act(() => hook.result.current.start());
    await act(() => hook.result.current.setMode('Voice'));
    await backend.control('POST', `/talk/sessions/${hook.result.current.session?.id}/end`);
    await act(() => hook.result.current.refresh());
    expect(hook.result.current.session).toBeNull();
    expect(hook.result.current.call).toBeNull();
    expect(hook.result.current.mode).toBe('Voice');
  });

  // Refused because the record ended elsewhere: a failure in place of the chat would stay
  // there for good, since no heartbeat of a record can succeed any more.
  it.each([
    ['switching back to the chat', (h: ReturnType<typeof useTalkSession>) => h.setMode('Text')],
    ['stopping the transcript', (h: ReturnType<typeof useTalkSession>) => h.setTranscription(false)],
    ['starting a recording', (h: ReturnType<typeof useTalkSession>) => h.setRecording(true)],
  ])('forgets a record that ended meanwhile when %s is refused for it, and shows no failure', async (_what, act_) => {
    const { hook } = await setUp();
    await act(() => hook.result.current.start());
    await act(() => hook.result.current.setMode('Voice'));
    await backend.control('POST', `/talk/sessions/${hook.result.current.session?.id}/end`);
    await act(() => act_(hook.result.current));
    expect(hook.result.current.error).toBeNull();
    expect(hook.result.current.session).toBeNull();
    expect(hook.result.current.call).toBeNull();
  });
});

describe('useTalkSession on another conversation', () => {
  it('shows nothing of the conversation before while the next one opens', async () => {
    const { hook, circleId } = await setUp();
    await act(() => hook.result.current.start());
    expect(hook.result.current.session).not.toBeNull();
    const { id: other } = (await backend.control('POST', '/circles', { name: 'Other', type: 'Family', members: [{ playerId: access.current.playerId, role: 'Member' }] })) as { id: string };
    await backend.canned({ method: 'POST', path: '/api/mobile/talk/open', status: 200, body: { channel: { type: 'messaging', id: `circle-${other}` }, call: null, session: null, targetName: 'Other' }, delay: 400, times: 1 });
    hook.rerender({ id: other });
    // Until the other conversation answers, the chat, call and record of the one before must
    // not stand in for it: a message written now would go to the wrong circle.
    expect(hook.result.current.opened?.channel.id).not.toBe(`circle-${circleId}`);
    expect(hook.result.current.session).toBeNull();
    expect(hook.result.current.call).toBeNull();
    await waitFor(() => expect(hook.result.current.opened?.channel.id).toBe(`circle-${other}`));
  });
});
