import { act, render, renderHook, screen, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/request.ts';
import { useTestBackend } from '../test/testBackend.ts';
import { I18nProvider } from '../i18n/index.ts';
import { IdentityChips } from '../ui/IdentityChips.tsx';
import { AuthProvider, useAuth } from './auth.tsx';
import { IdentityProvider, useIdentity } from './identity.tsx';
import { claimFailure, IDENTITY_STATE_KEY, isLocalIdentityId } from './identityState.ts';
import { reloadPage } from './reloadPage.ts';
import { clearStanding } from './standing.ts';
import { StorageKeys } from '../platform/storage.ts';
import { HOUR_MS, storeSession } from '../test/testSession.ts';
import { installBridge, installFakeStorage, UNREACHABLE, type FakeStorage } from '../test/testStorage.ts';
import { isInactive } from '../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('./reloadPage.ts', () => ({ reloadPage: vi.fn() }));

const backend = useTestBackend(target);
const LOCAL_ID = /^local-[0-9a-z]{8}$/;

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
  clearStanding();
  vi.mocked(reloadPage).mockClear();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

const wrapper = ({ children }: { children?: ReactNode }) => (
  <AuthProvider>
    <IdentityProvider>{children}</IdentityProvider>
  </AuthProvider>
);

function mount() {
  return renderHook(() => ({ auth: useAuth(), identity: useIdentity() }), { wrapper });
}

function storedState(): { identities: Array<{ id: string; name: string }>; selectedId: string | null } {
  return JSON.parse(storage.getItem(IDENTITY_STATE_KEY) ?? 'null') as never;
}

/** A signed-in member of the backend whose list holds the given identities (the first is the default). */
async function memberWith(names: string[]) {
  const player = await backend.createPlayer({ nickname: names[0] ?? 'Member' });
  const list = (await backend.control(
    'PUT',
    `/players/${player.playerId}/identities`,
    names.map((nickname, i) => ({ nickname, isDefault: i === 0 })),
  )) as Array<{ id: string; nickname: string }>;
  storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS, nickname: names[0] ?? 'Member' });
  return { player, list };
}

/**
 * Keys a signed-in member's page leaves beside the session: the member's own (caches, queues,
 * the chat library's) and the device's, which every log-out keeps.
 */
function storeMemberAndDeviceKeys(playerId: string): { member: Record<string, string>; device: Record<string, string> } {
  const cached = JSON.stringify({ playerId, savedAt: 1, items: [] });
  const member = {
    'op.connections': cached,
    'op.circles': cached,
    [`op.barcode-queue.${playerId}`]: cached,
    [StorageKeys.talkCache]: JSON.stringify({ apiKey: 'k', userId: 'u' }),
    [StorageKeys.valence]: '1.2',
    'op.organism.owner': playerId,
    '@stream-io/device-preferences': '{}',
  };
  const device = {
    [StorageKeys.deviceLocale]: 'fr',
    'op.barcode-keys': cached,
    [StorageKeys.pendingLink]: 'a'.repeat(24),
    [StorageKeys.claimChecked]: '1',
  };
  for (const [key, value] of Object.entries({ ...member, ...device })) storage.setItem(key, value);
  return { member, device };
}

describe('placeholder and sync', () => {
  it('shows a placeholder named after the nickname at once, then the backend list with the default selected', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/identities', status: 200, body: [], delay: 300, times: 1 });
    const { result } = mount();
    await waitFor(() => expect(result.current.auth.status).toBe('signedOut'));
    await act(async () => {
      await result.current.auth.register({ nickname: ' Ada Lovelace ' });
    });
    await waitFor(() => expect(result.current.identity.identities).toHaveLength(1));
    const [placeholder] = result.current.identity.identities;
    expect(placeholder).toMatchObject({ id: expect.stringMatching(LOCAL_ID), name: 'Ada Lovelace', isDefault: true });
    expect(result.current.identity.selected?.id).toBe(placeholder?.id);

    render(
      <I18nProvider>
        <IdentityChips identities={result.current.identity.identities} selectedId={placeholder?.id ?? null} onSelect={() => undefined} isPlaceholder={isLocalIdentityId} />
      </I18nProvider>,
    );
    expect(isInactive(screen.getByRole('button', { name: /Ada Lovelace/ }))).toBe(true);

    // The delayed empty answer keeps the placeholder; the next sync brings the real list.
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(result.current.identity.identities[0]?.id).toBe(placeholder?.id);
    await act(() => result.current.identity.syncIdentities());
    expect(result.current.identity.identities).toMatchObject([{ name: 'Ada Lovelace', isDefault: true, shared: false }]);
    expect(result.current.identity.identities[0]?.id).not.toMatch(LOCAL_ID);
    expect(result.current.identity.selected?.id).toBe(result.current.identity.identities[0]?.id);
    expect(storedState().identities.map((i) => i.id)).toEqual([result.current.identity.identities[0]?.id]);
  });

  it('reads garbage under the identity key as empty, and gives a signed-in member a placeholder', async () => {
    storage.setItem(IDENTITY_STATE_KEY, '{not json');
    storeSession(storage, { playerId: 'placeholder-0a1b2c3d', nickname: 'Grace Hopper' });
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.ready).toBe(true));
    expect(result.current.identity.identities).toMatchObject([{ id: expect.stringMatching(LOCAL_ID), name: 'Grace Hopper' }]);
    expect(result.current.identity).toMatchObject({ email: null, hasPassword: false, needsSetup: true, needsFinishSetup: false });
    expect(storedState().identities).toHaveLength(1);
  });

  it('keeps the selection through a reload, and selects the default after deleting the selected one', async () => {
    const { list } = await memberWith(['Ada Lovelace', 'Countess']);
    const first = mount();
    await waitFor(() => expect(first.result.current.identity.identities).toHaveLength(2));
    act(() => first.result.current.identity.selectIdentity(list[1]?.id ?? ''));
    act(() => first.result.current.identity.selectIdentity('not-in-the-list'));
    expect(first.result.current.identity.selected?.name).toBe('Countess');
    first.unmount();

    const again = mount();
    await waitFor(() => expect(again.result.current.identity.ready).toBe(true));
    expect(again.result.current.identity.selected?.name).toBe('Countess');
    await waitFor(() => expect(again.result.current.auth.token).not.toBeNull());
    await act(() => again.result.current.identity.removeIdentity(list[1]?.id ?? ''));
    expect(again.result.current.identity.identities.map((i) => i.name)).toEqual(['Ada Lovelace']);
    expect(again.result.current.identity.selected?.name).toBe('Ada Lovelace');
    expect(storedState().selectedId).toBe(list[0]?.id);
  });

  it('adds, renames and switches proximity through the backend', async () => {
    await memberWith(['Ada Lovelace']);
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.identities[0]?.id).not.toMatch(LOCAL_ID));
    const added = await act(() => result.current.identity.addIdentity('  Work  '));
    expect(result.current.identity.selected).toMatchObject({ id: added.id, name: 'Work' });
    await act(() => result.current.identity.renameIdentity(added.id, ' Office '));
    await act(() => result.current.identity.setProximity(added.id, true));
    expect(result.current.identity.identities[1]).toMatchObject({ name: 'Office', proximityEnabled: true });
    expect(storedState().identities.map((i) => i.name)).toEqual(['Ada Lovelace', 'Office']);
  });

  it.each([
    ['an add', (s: ReturnType<typeof useIdentity>) => s.addIdentity('Night').then(() => undefined), ['Ada Lovelace', 'Countess', 'Night']],
    ['a rename', (s: ReturnType<typeof useIdentity>, ids: string[]) => s.renameIdentity(ids[1] ?? '', 'Duchess'), ['Ada Lovelace', 'Duchess']],
    ['a delete', (s: ReturnType<typeof useIdentity>, ids: string[]) => s.removeIdentity(ids[1] ?? ''), ['Ada Lovelace']],
  ])('never lets a list asked for before %s landed undo it, and asks for the list again', async (_label, write, names) => {
    const { list } = await memberWith(['Ada Lovelace', 'Countess']);
    const first = mount();
    await waitFor(() => expect(first.result.current.identity.identities).toHaveLength(2));
    first.unmount();
    const lists = async () => (await backend.requests()).filter((c) => c.path === '/api/mobile/identities' && c.method === 'GET').length;
    const before = await lists();
    // The next start's list is made at once and answers late, after the write has landed.
    await backend.canned({ method: 'GET', path: '/api/mobile/identities', handle: 'beforeDelay', delay: 600, times: 1 });
    const { result } = mount();
    await waitFor(async () => expect(await lists()).toBe(before + 1));
    await act(() => write(result.current.identity, list.map((i) => i.id)));
    expect(result.current.identity.identities.map((i) => i.name)).toEqual(names);
    await waitFor(async () => expect(await lists()).toBe(before + 2));
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(result.current.identity.identities.map((i) => i.name)).toEqual(names);
    expect(storedState().identities.map((i) => i.name)).toEqual(names);
  });
});

describe('operations without a token or on a placeholder', () => {
  it.each([
    ['addIdentity', (s: ReturnType<typeof useIdentity>, id: string) => s.addIdentity('x'), 'Sign in again to add an identity.'],
    ['renameIdentity', (s: ReturnType<typeof useIdentity>, id: string) => s.renameIdentity(id, 'x'), 'Sign in again to change this.'],
    ['setProximity', (s: ReturnType<typeof useIdentity>, id: string) => s.setProximity(id, true), 'Sign in again to change this.'],
    ['removeIdentity', (s: ReturnType<typeof useIdentity>, id: string) => s.removeIdentity(id), 'Sign in again to change this.'],
    ['setIdentityImage', (s: ReturnType<typeof useIdentity>, id: string) => s.setIdentityImage(id, 'blob:x'), 'Sign in again to change your picture.'],
  ])('%s refuses with its text and sends nothing', async (_name, operation, text) => {
    storeSession(storage, { playerId: 'placeholder-0a1b2c3d', nickname: 'Grace Hopper' });
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.ready).toBe(true));
    const before = result.current.identity.identities;
    await expect(operation(result.current.identity, before[0]?.id ?? '')).rejects.toThrow(text);
    expect(result.current.identity.identities).toBe(before);
    expect(await backend.requests()).toEqual([]);
  });

  it('will not upload a picture for a placeholder identity', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/identities', status: 200, body: [] });
    await memberWith(['Ada Lovelace']);
    storage.setItem(IDENTITY_STATE_KEY, JSON.stringify({ identities: [{ id: 'local-abcdefgh', name: 'Ada', isDefault: true }] }));
    const { result } = mount();
    await waitFor(() => expect(result.current.auth.token).not.toBeNull());
    await expect(result.current.identity.setIdentityImage('local-abcdefgh', 'blob:x')).rejects.toThrow(
      'This identity has not synced yet. Try again in a moment.',
    );
  });
});

describe('status and claim', () => {
  it('answers that the account is secured already without a claim token, and sends nothing', async () => {
    storeSession(storage, { playerId: 'placeholder-0a1b2c3d', nickname: 'Grace Hopper' });
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.ready).toBe(true));
    expect(await result.current.identity.setCredentials('g@example.test', 'secret-pw')).toEqual({
      ok: false,
      error: 'This account has already been secured.',
    });
    expect(await backend.requests()).toEqual([]);
  });

  /** A fresh registration, its account not yet secured. */
  async function registered() {
    const hook = mount();
    await waitFor(() => expect(hook.result.current.auth.status).toBe('signedOut'));
    await act(async () => {
      await hook.result.current.auth.register({ nickname: 'Ada Lovelace' });
    });
    await waitFor(() => expect(hook.result.current.identity.accountStatus).toMatchObject({ isUnclaimed: true }));
    return hook;
  }

  it('claims a fresh registration, keeps the credentials and refreshes the status', async () => {
    const { result } = await registered();
    expect(result.current.identity).toMatchObject({ needsSetup: true, needsFinishSetup: false, offline: false });

    const claim = await act(() => result.current.identity.setCredentials(' ada@example.test ', 'secret-pw'));
    expect(claim).toEqual({ ok: true });
    const call = (await backend.requests()).find((c) => c.path === '/api/mobile/claim');
    expect(call?.headers.authorization).toBeUndefined();
    expect(call?.body).toMatchObject({ email: 'ada@example.test', agreesToTermsAndPrivacy: true, wantsNewsletter: false });
    expect(storage.getItem(StorageKeys.claimToken)).toBeNull();
    await waitFor(() => expect(result.current.identity.accountStatus).toMatchObject({ isUnclaimed: false }));
    expect(result.current.identity).toMatchObject({ email: 'ada@example.test', hasPassword: true, needsSetup: false, needsFinishSetup: true });
    expect(JSON.parse(storage.getItem(StorageKeys.accountStatus) ?? '{}')).toMatchObject({ isUnclaimed: false });
  });

  it('forgets a claim token once the backend no longer takes it, and reads the status again; any other failure keeps it', async () => {
    const { result } = await registered();
    const claimToken = storage.getItem(StorageKeys.claimToken);
    await backend.canned({ method: 'POST', path: '/api/mobile/claim', status: 503, body: { error: 'Down for maintenance', code: 'maintenance' }, times: 1 });
    expect(await act(() => result.current.identity.setCredentials('ada@example.test', 'secret-pw'))).toMatchObject({ ok: false, code: 'maintenance' });
    expect(storage.getItem(StorageKeys.claimToken)).toBe(claimToken);

    // Secured on another device meanwhile.
    const elsewhere = await fetch(`${target.origin}/api/mobile/claim`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ claimToken, email: 'ada@example.test', password: 'secret-pw', agreesToTermsAndPrivacy: true }),
    });
    expect(elsewhere.ok).toBe(true);
    expect(await act(() => result.current.identity.setCredentials('ada.again@example.test', 'secret-pw'))).toMatchObject({
      ok: false,
      code: 'invalid_claim_token',
    });
    expect(storage.getItem(StorageKeys.claimToken)).toBeNull();
    await waitFor(() => expect(result.current.identity).toMatchObject({ needsSetup: false, accountStatus: { isUnclaimed: false } }));
  });

  it('marks offline when the status cannot be fetched, keeping the stored record', async () => {
    const player = await backend.createPlayer();
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: HOUR_MS });
    storage.setItem(StorageKeys.accountStatus, JSON.stringify({ isUnclaimed: false, hasFinishedSetup: true }));
    target.origin = 'http://127.0.0.1:9';
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.offline).toBe(true));
    expect(result.current.identity.accountStatus).toEqual({ isUnclaimed: false, hasFinishedSetup: true });
  });

  it('asks a member who logged in with e-mail and password to secure nothing while the status is not known', async () => {
    await backend.control('POST', '/accounts', { email: 'ada@example.test', password: 'pw-secret', nickname: 'Ada Lovelace' });
    await backend.canned({ method: 'GET', path: '/api/mobile/status', handle: 'afterDelay', delay: 800, times: 1 });
    const { result } = mount();
    await waitFor(() => expect(result.current.auth.status).toBe('signedOut'));
    await act(async () => {
      await result.current.auth.logIn({ identifier: 'ada@example.test', password: 'pw-secret' });
    });
    await waitFor(() => expect(result.current.identity.identities).toHaveLength(1));
    expect(result.current.identity).toMatchObject({ accountStatus: null, needsSetup: false, email: 'ada@example.test', hasPassword: true });
    await waitFor(() => expect(result.current.identity.accountStatus).toMatchObject({ isUnclaimed: false }));
    expect(result.current.identity.needsSetup).toBe(false);
  });

  it.each([
    ['the server text', new ApiError('client', 'x', { status: 409, serverMessage: 'That e-mail address is already in use.', code: 'email_taken' }), { error: 'That e-mail address is already in use.', code: 'email_taken' }],
    ['a time-out', new ApiError('timeout', 'x'), { error: 'The Pellit took too long to answer. Your account may still have been secured - try signing in before trying again.' }],
    ['a server failure', new ApiError('server', 'x', { status: 502 }), { error: 'The Pellit had a problem securing the account. Your account may still have been secured - try signing in before trying again.' }],
    ['any other failure', new ApiError('client', 'x', { status: 400, code: 'bad' }), { error: 'Could not secure the account.', code: 'bad' }],
    ['no ApiError', new TypeError('boom'), { error: 'Could not reach the Pellit. Check your connection.' }],
  ])('words a failed claim from %s', (_label, error, expected) => {
    expect(claimFailure(error)).toEqual({ ok: false, ...expected });
  });
});

describe('logOut', () => {
  it('leaves no session, status or identity key behind and reloads', async () => {
    const { player } = await memberWith(['Ada Lovelace']);
    storage.setItem(StorageKeys.locale, 'de');
    storage.setItem(StorageKeys.claimToken, 'claim');
    storage.setItem(StorageKeys.deviceId, 'device');
    const { result } = mount();
    await waitFor(() => expect(result.current.identity.accountStatus).not.toBeNull());
    await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
    await act(() => result.current.identity.logOut());
    expect(reloadPage).toHaveBeenCalledTimes(1);
    expect([...storage.map.keys()]).toEqual([]);
    expect(result.current.identity.identities).toEqual([]);
    expect(result.current.auth.status).toBe('signedOut');
    expect(player.playerId).toBeTruthy();
  });

  it('removes the member\'s caches, queues and secrets, keeping only what belongs to the device', async () => {
    const bridge = installBridge();
    const { player } = await memberWith(['Ada Lovelace']);
    const { device } = storeMemberAndDeviceKeys(player.playerId);
    const { result } = mount();
    await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
    expect(bridge.secrets.get(StorageKeys.token)).toBe(player.token);
    await act(() => result.current.identity.logOut({ clearDevice: true }));
    expect(Object.fromEntries(storage.map)).toEqual(device);
    expect([...bridge.secrets.keys()]).toEqual([]);
    // The web view's files are written anew with what the device keeps, before the page goes.
    expect(bridge.calls.filter((c) => c.command === 'clear_web_storage')).toHaveLength(1);
    expect(bridge.storageAtClears).toEqual([{}]);
  });

  describe('cut off in the middle', () => {
    type Answer = (command: string) => Promise<unknown> | undefined;

    // The page ends while the desktop's store has yet to answer a deletion: it never does.
    const deletionsHang: Answer = (command) => (command === 'secure_delete' ? new Promise(() => undefined) : undefined);

    /**
     * The providers of one page life: every module loaded afresh, as a start has them, so that
     * what a page that ended still waits for holds up no later one.
     */
    async function mountPage() {
      vi.resetModules();
      const [auth, identity] = await Promise.all([import('./auth.tsx'), import('./identity.tsx')]);
      const page = renderHook(() => ({ auth: auth.useAuth(), identity: identity.useIdentity() }), {
        wrapper: ({ children }: { children?: ReactNode }) => (
          <auth.AuthProvider>
            <identity.IdentityProvider>{children}</identity.IdentityProvider>
          </auth.AuthProvider>
        ),
      });
      await waitFor(() => expect(page.result.current.identity.ready).toBe(true));
      return page;
    }

    /**
     * Begins a log-out that the page does not live to finish, and ends the page. The shell's
     * bridge answers as the stand-in does, except where `answer` gives a promise; `nextStart`
     * starts a page whose start must end signed out, with nothing of the member shown.
     */
    async function logOutCutOff(clearDevice: boolean) {
      const bridge = installBridge();
      const invoke = bridge.invoke.bind(bridge);
      let answer: Answer | null = deletionsHang;
      bridge.invoke = (command, args) => answer?.(command) ?? invoke(command, args);
      const { player } = await memberWith(['Ada Lovelace']);
      const keys = storeMemberAndDeviceKeys(player.playerId);
      const page = await mountPage();
      await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
      void page.result.current.identity.logOut({ clearDevice });
      await waitFor(() => expect(storage.getItem(StorageKeys.playerId)).toBeNull());
      page.unmount();

      const nextStart = async (storeAnswer: Answer | null) => {
        answer = storeAnswer;
        const next = await mountPage();
        expect(next.result.current.auth.status).toBe('signedOut');
        expect(next.result.current.identity.identities).toEqual([]);
        return next;
      };
      return { bridge, player, nextStart, ...keys };
    }

    it.each([
      ['clearing the device', true, (_member: Record<string, string>, device: Record<string, string>) => device],
      ['keeping the member\'s lists', false, (member: Record<string, string>, device: Record<string, string>) => ({ ...member, ...device })],
    ])('finishes a log-out cut off in the middle at the next start, %s', async (_label, clearDevice, kept) => {
      const { bridge, member, device, nextStart } = await logOutCutOff(clearDevice);
      await nextStart(null);
      // What a log-out that ran to its end leaves, and the token gone from the desktop's store.
      expect(Object.fromEntries(storage.map)).toEqual(kept(member, device));
      expect([...bridge.secrets.keys()]).toEqual([]);
      expect(bridge.calls.filter((c) => c.command === 'clear_web_storage')).toHaveLength(1);
    });

    it.each([
      ['refuses every deletion', (command: string) => (command === 'secure_delete' ? Promise.reject('The secret store refused the request') : undefined)],
      ['cannot be reached', () => Promise.reject(UNREACHABLE)],
      ['answers nonsense', (command: string) => {
        if (command === 'secure_delete') throw 42;
        return command === 'clear_web_storage' ? Promise.resolve({ cleared: 'perhaps' }) : undefined;
      }],
    ] as Array<[string, Answer]>)('starts signed out when the store %s at the next start, and deletes the token at the start after', async (_label, failing) => {
      const { bridge, player, device, nextStart } = await logOutCutOff(true);
      const refused = await nextStart(failing);
      // The member's keys are gone; the deletions the store did not carry out stay owed.
      const { [StorageKeys.secretRemovalsOwed]: owed, ...left } = Object.fromEntries(storage.map);
      expect(left).toEqual(device);
      expect(JSON.parse(owed ?? '[]')).toEqual(expect.arrayContaining([StorageKeys.token, StorageKeys.claimToken]));
      expect(bridge.secrets.get(StorageKeys.token)).toBe(player.token);
      refused.unmount();

      await nextStart(null);
      expect(Object.fromEntries(storage.map)).toEqual(device);
      expect([...bridge.secrets.keys()]).toEqual([]);
    });
  });
});

describe('answers that land while logging out', () => {
  /** Sign-out takes as long as the desktop's secret store does to delete the token. */
  function slowSecretStore(ms: number): void {
    const bridge = installBridge();
    const invoke = bridge.invoke.bind(bridge);
    bridge.invoke = async (command, args) => {
      if (command === 'secure_delete') await new Promise((resolve) => setTimeout(resolve, ms));
      return invoke(command, args);
    };
  }

  it.each([
    ['a sync', 'GET', '/api/mobile/identities', [{ id: 'id-late', nickname: 'Ada, late', isDefault: true }], (s: ReturnType<typeof useIdentity>) => s.syncIdentities()],
    ['addIdentity', 'POST', '/api/mobile/identities', { id: 'id-late', nickname: 'Work' }, (s: ReturnType<typeof useIdentity>) => s.addIdentity('Work').catch(() => undefined)],
    ['a status refresh', 'GET', '/api/mobile/status', { isUnclaimed: false, hasFinishedSetup: true }, (s: ReturnType<typeof useIdentity>) => s.refreshStatus()],
  ] as const)('writes nothing back from %s, and the next member to sign up starts afresh', async (_label, method, path, body, operation) => {
    slowSecretStore(400);
    await memberWith(['Ada Lovelace']);
    const first = mount();
    await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
    await backend.canned({ method, path, status: 200, body, delay: 150, times: 1 });
    await act(async () => {
      const late = operation(first.result.current.identity);
      await new Promise((resolve) => setTimeout(resolve, 30));
      await first.result.current.identity.logOut();
      await late;
    });
    expect(storage.getItem(IDENTITY_STATE_KEY)).toBeNull();
    expect(storage.getItem(StorageKeys.accountStatus)).toBeNull();
    expect(first.result.current.identity.identities).toEqual([]);
    expect(first.result.current.identity.accountStatus).toBeNull();
    first.unmount();

    // The page reloads after a log-out; the next member signs up on the same device. Every
    // list the screens were given counts, not only the one there when the test looks: the
    // backend's own list for the new member may replace the placeholder at any moment.
    const seen: Array<Array<{ id: string; name: string }>> = [];
    const next = renderHook(
      () => {
        const store = { auth: useAuth(), identity: useIdentity() };
        const list = store.identity.identities.map(({ id, name }) => ({ id, name }));
        if (JSON.stringify(seen.at(-1) ?? []) !== JSON.stringify(list)) seen.push(list);
        return store;
      },
      { wrapper },
    );
    await waitFor(() => expect(next.result.current.auth.status).toBe('signedOut'));
    await act(async () => {
      await next.result.current.auth.register({ nickname: 'Grace Hopper' });
    });
    await waitFor(() => expect(next.result.current.identity.identities[0]?.id).not.toMatch(LOCAL_ID));
    expect(seen).toEqual([
      [{ id: expect.stringMatching(LOCAL_ID), name: 'Grace Hopper' }],
      [{ id: expect.not.stringMatching(LOCAL_ID), name: 'Grace Hopper' }],
    ]);
    expect(next.result.current.identity.selected?.name).toBe('Grace Hopper');
  });
});

describe('answers about the session that land while logging out', () => {
  it('stores nothing of a profile change answered after the log-out began', async () => {
    const bridge = installBridge();
    const { player } = await memberWith(['Ada Lovelace']);
    const first = mount();
    await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
    await backend.canned({ method: 'PUT', path: `/api/players/${player.playerId}`, status: 200, body: { nickname: 'Ada King' }, delay: 150, times: 1 });
    await act(async () => {
      const late = first.result.current.auth.updateProfile({ nickname: 'Ada King' });
      await new Promise((resolve) => setTimeout(resolve, 50));
      await first.result.current.identity.logOut();
      await late;
    });
    expect(Object.fromEntries(storage.map)).toEqual({});
    expect([...bridge.secrets.keys()]).toEqual([]);
  });

  // A status re-read (a refused change asks for one) or a sync may start once the log-out has
  // begun, while the sign-in store still holds the token: it must act for no one.
  it.each([
    ['a status re-read', (s: ReturnType<typeof useIdentity>) => s.refreshStatus()],
    ['a sync', (s: ReturnType<typeof useIdentity>) => s.syncIdentities()],
  ] as const)('leaves nothing behind from %s started after the log-out began', async (_label, operation) => {
    const bridge = installBridge();
    const invoke = bridge.invoke.bind(bridge);
    bridge.invoke = async (command, args) => {
      if (command === 'secure_delete') await new Promise((resolve) => setTimeout(resolve, 300));
      return invoke(command, args);
    };
    await memberWith(['Ada Lovelace']);
    const first = mount();
    await waitFor(() => expect(first.result.current.identity.accountStatus).not.toBeNull());
    await waitFor(() => expect(storedState().identities[0]?.id).not.toMatch(LOCAL_ID));
    const before = (await backend.requests()).length;
    await act(async () => {
      const out = first.result.current.identity.logOut();
      const late = operation(first.result.current.identity);
      await out;
      await late;
    });
    expect((await backend.requests()).slice(before).filter((r) => r.path === '/api/mobile/status' || r.path === '/api/mobile/identities')).toEqual([]);
    expect(Object.fromEntries(storage.map)).toEqual({});
    expect(first.result.current.identity.accountStatus).toBeNull();
    expect(first.result.current.identity.identities).toEqual([]);
  });

  it('writes neither the member nor their token back from a renewal, so the reloaded page starts signed out', async () => {
    const player = await backend.createPlayer({ nickname: 'Ada Lovelace' });
    const bridge = installBridge();
    bridge.secrets.set(StorageKeys.token, player.token);
    storeSession(storage, { playerId: player.playerId, nickname: 'Ada Lovelace' });
    storage.setItem(StorageKeys.tokenIssuedAt, String(Date.now() - 25 * HOUR_MS));
    // Locked at start: the member waits for the token, then the keyring opens.
    bridge.failWith = 'Cannot get secret of a locked object';
    bridge.failing = new Set(['secure_get', 'secure_set', 'secure_delete']);
    const first = mount();
    await waitFor(() => expect(first.result.current.auth.tokenUnreadable).toBe(true));
    bridge.failWith = null;
    await backend.canned({ method: 'POST', path: '/api/auth', status: 200, body: { token: 'renewed-token-00000000000' }, delay: 150, times: 1 });
    await act(async () => {
      const renewal = first.result.current.auth.readTokenAgain();
      await new Promise((resolve) => setTimeout(resolve, 50));
      await first.result.current.identity.logOut();
      await renewal;
    });
    expect(storage.getItem(StorageKeys.playerId)).toBeNull();
    expect(storage.getItem(StorageKeys.token)).toBeNull();
    expect([...bridge.secrets.keys()]).toEqual([]);
    first.unmount();

    const next = mount();
    await waitFor(() => expect(next.result.current.auth.status).toBe('signedOut'));
  });
});

it('names both the hook and its provider when used outside it', () => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  expect(() => renderHook(() => useIdentity())).toThrow('useIdentity must be used inside <IdentityProvider>');
});
