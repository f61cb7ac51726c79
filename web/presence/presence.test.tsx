import { act, renderHook, waitFor } from '@testing-library/react';
import { createContext, useContext, useState, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installGeolocation, type GeolocationStub } from '../test/testGeolocation.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import type { Identity } from '../state/identityState.ts';
import { PresenceProvider, usePresence } from './presence.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const session = vi.hoisted(() => ({ current: { status: 'signedIn', playerId: null as string | null, token: null as string | null } }));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => session.current }));

// The identity store as far as presence uses it: the list, and the findable flag, which
// fails as the real one does without a token.
const IdentityTestContext = vi.hoisted(() => ({ current: null as unknown }));
vi.mock('../state/identity.tsx', () => ({ useIdentity: () => useContext(IdentityTestContext.current as React.Context<unknown>) }));

const backend = useTestBackend(target);
let geo: GeolocationStub;
let player: TestPlayer;

const Identities = createContext<unknown>(null);
IdentityTestContext.current = Identities;

function identity(id: string, proximityEnabled = false): Identity {
  return { id, name: id.toUpperCase(), imageUrl: null, isDefault: id === 'a', proximityEnabled, createdAt: 0 };
}

function wrapperWith(initial: Identity[]) {
  return function Wrapper({ children }: { children?: ReactNode }) {
    const [identities, setIdentities] = useState(initial);
    const setProximity = async (id: string, enabled: boolean) => {
      if (!session.current.token) throw new Error('Sign in again to change this.');
      setIdentities((list) => list.map((i) => (i.id === id ? { ...i, proximityEnabled: enabled } : i)));
    };
    return (
      <Identities.Provider value={{ identities, selected: identities[0] ?? null, setProximity }}>
        <PresenceProvider>{children}</PresenceProvider>
      </Identities.Provider>
    );
  };
}

async function calls(method: string, path: string) {
  return (await backend.requests()).filter((c) => c.method === method && c.path === path);
}

async function heldPosition(): Promise<boolean> {
  const { positions } = (await backend.control('GET', '/presence')) as { positions: Record<string, unknown> };
  return player.playerId in positions;
}

beforeEach(async () => {
  geo = installGeolocation();
  player = await backend.createPlayer({ nickname: 'Ann' });
  session.current = { status: 'signedIn', playerId: player.playerId, token: player.token };
});
afterEach(() => geo.uninstall());

describe('presence', { timeout: 20_000 }, () => {
  it('keeps the position while another identity is findable, and deletes it with the last one', async () => {
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a'), identity('b')]) });
    await act(async () => {
      expect(await result.current.enable('a')).toBe(true);
      expect(await result.current.enable('b')).toBe(true);
    });
    expect((await calls('POST', '/api/mobile/presence')).map((c) => (c.body as { reason: string }).reason)).toEqual(['open', 'open']);
    expect(result.current.enabledIdentity?.id).toBe('a');
    expect(result.current.nearbyActive).toBe(true);

    await act(async () => expect(await result.current.disable('a')).toBe(true));
    expect(await calls('DELETE', '/api/mobile/presence')).toHaveLength(0);
    expect(await heldPosition()).toBe(true);
    expect([result.current.enabledIdentity?.id, result.current.nearbyActive]).toEqual(['b', true]);

    await act(async () => expect(await result.current.disable('b')).toBe(true));
    expect(await calls('DELETE', '/api/mobile/presence')).toHaveLength(1);
    expect(await heldPosition()).toBe(false);
    expect([result.current.enabledIdentity, result.current.nearbyActive, result.current.nearby]).toEqual([null, false, []]);
  });

  it('stays findable and shows why when the position cannot be deleted, until it can', async () => {
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a', true)]) });
    await backend.canned({ method: 'DELETE', path: '/api/mobile/presence', status: 503, body: { error: 'Down for a moment.', code: 'down' }, times: 1 });
    await act(async () => expect(await result.current.disable('a')).toBe(false));
    expect(result.current.enabledIdentity?.id).toBe('a');
    expect(result.current.error).toBe('Down for a moment.');
    await act(async () => expect(await result.current.disable('a')).toBe(true));
    expect([result.current.enabledIdentity, result.current.error]).toEqual([null, null]);
  });

  it('sends no position once nobody is findable: not one read before switching off, nor a pull', async () => {
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a')]) });
    let answerRead: PositionCallback | null = null;
    const read = vi.spyOn(navigator.geolocation, 'getCurrentPosition').mockImplementation((ok) => {
      answerRead = ok;
    });
    let switchedOn: Promise<boolean> | null = null;
    act(() => {
      switchedOn = result.current.enable('a');
    });
    await waitFor(() => expect(answerRead).not.toBeNull());
    await act(async () => expect(await result.current.disable('a')).toBe(true));
    read.mockRestore();
    await act(async () => {
      answerRead?.({ timestamp: Date.now(), coords: { latitude: 1, longitude: 2, accuracy: 5 } } as GeolocationPosition);
      await switchedOn;
    });
    await act(() => result.current.reportNow());
    expect(await calls('POST', '/api/mobile/presence')).toEqual([]);
    expect(await heldPosition()).toBe(false);
  });

  it('reports once at start with reason open, never again on its own', async () => {
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a', true)]) });
    await waitFor(() => expect(result.current.nearbyActive).toBe(true));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect((await calls('POST', '/api/mobile/presence')).map((c) => c.body)).toEqual([
      { latitude: 52.52, longitude: 13.405, accuracyMeters: 10, source: 'Web', reason: 'open' },
    ]);
    await act(() => result.current.reportNow());
    expect((await calls('POST', '/api/mobile/presence')).at(-1)?.body).toMatchObject({ reason: 'manual' });
  });

  it.each([
    ['refused', 1 as const, 'denied', null],
    ['with no location service', 2 as const, 'foreground', 'errors.locationUnavailable'],
  ])('sends nothing when the position is %s, and says so', async (_name, failure, permission, error) => {
    geo.failure = failure;
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a')]) });
    await act(async () => {
      await result.current.enable('a');
    });
    expect(await calls('POST', '/api/mobile/presence')).toEqual([]);
    expect([result.current.permission, result.current.error, result.current.enabledIdentity?.id]).toEqual([permission, error, 'a']);
  });

  it('does not switch on for a location the web view was told to refuse', async () => {
    geo.permission = 'denied';
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a')]) });
    await act(async () => expect(await result.current.enable('a')).toBe(false));
    expect([result.current.permission, result.current.enabledIdentity]).toEqual(['denied', null]);
  });

  it('fails to switch on without a token in the words of the identity store', async () => {
    session.current = { status: 'signedIn', playerId: player.playerId, token: null };
    const { result } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a')]) });
    await act(async () => expect(await result.current.enable('a')).toBe(false));
    expect(result.current.error).toBe('Sign in again to change this.');
    expect(geo.reads).toBe(0);
  });

  describe('switched off while a call of the store is on its way', () => {
    /** Ann findable, her position held by the backend. */
    async function findable() {
      const hook = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a', true)]) });
      await waitFor(() => expect(hook.result.current.nearbyActive).toBe(true));
      return hook;
    }

    it('never shows the nearby search as on from an answer asked for before the position went', async () => {
      const { result } = await findable();
      // Asked for while Ann's position is held; the answer comes back after it went.
      await backend.canned({ method: 'GET', path: '/api/mobile/presence/nearby', handle: 'beforeDelay', delay: 300, times: 1 });
      let late!: Promise<void>;
      act(() => {
        late = result.current.refreshNearby();
      });
      await waitFor(async () => expect(await calls('GET', '/api/mobile/presence/nearby')).toHaveLength(2));
      await act(async () => expect(await result.current.disable('a')).toBe(true));
      await act(() => late);
      expect([result.current.enabledIdentity, result.current.nearbyActive, result.current.nearby]).toEqual([null, false, []]);
    });

    it('leaves the backend no position from a report that reaches it after the position went', async () => {
      const { result } = await findable();
      await backend.canned({ method: 'POST', path: '/api/mobile/presence', handle: 'afterDelay', delay: 300, times: 1 });
      let late!: Promise<void>;
      act(() => {
        late = result.current.reportNow();
      });
      await waitFor(async () => expect(await calls('POST', '/api/mobile/presence')).toHaveLength(2));
      let off!: Promise<boolean>;
      act(() => {
        off = result.current.disable('a');
      });
      await act(async () => {
        await late;
        expect(await off).toBe(true);
      });
      expect(await heldPosition()).toBe(false);
      expect([result.current.enabledIdentity, result.current.nearbyActive, result.current.nearby]).toEqual([null, false, []]);
    });
  });

  it('shows a nearby answer only to the member it was asked for', async () => {
    const { result, rerender } = renderHook(() => usePresence(), { wrapper: wrapperWith([identity('a', true)]) });
    await waitFor(() => expect(result.current.nearbyActive).toBe(true));
    await backend.canned({ method: 'GET', path: '/api/mobile/presence/nearby', status: 200, delay: 300, body: { items: [{ playerId: 'x', distanceBand: 'here' }], active: true } });
    const late = act(() => result.current.refreshNearby());
    const other = await backend.createPlayer({ nickname: 'Bo' });
    session.current = { status: 'signedIn', playerId: other.playerId, token: other.token };
    rerender();
    await late;
    expect([result.current.nearby, result.current.nearbyActive]).toEqual([[], false]);
  });
});
