import { act, renderHook, waitFor } from '@testing-library/react';
import type { ReactNode } from 'react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { callAs } from '../test/testMembers.ts';
import { CirclesProvider, useCircles } from './circles.tsx';
import { signIn, socialSession } from '../test/testSocialSession.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

beforeEach(() => {
  localStorage.clear();
  signIn(null);
});

async function makeCircle(fields: Record<string, unknown>): Promise<string> {
  return ((await backend.control('POST', '/circles', fields)) as { id: string }).id;
}

function renderStore() {
  const seen: Array<{ player: string | null; ids: string[]; extras: string[] }> = [];
  const wrapper = ({ children }: { children?: ReactNode }) => <CirclesProvider>{children}</CirclesProvider>;
  const hook = renderHook(
    () => {
      const store = useCircles();
      seen.push({
        player: socialSession.current.playerId,
        ids: store.items.map((c) => c.id),
        extras: [...store.suggested.map((s) => s.circle.id), ...store.combined.map((g) => g.key)],
      });
      return store;
    },
    { wrapper },
  );
  return { ...hook, seen };
}

describe('CirclesProvider', () => {
  it('keeps circles, suggestions and combined groups to the player they belong to', async () => {
    const [alice, bob] = [await backend.createPlayer({ nickname: 'alice' }), await backend.createPlayer({ nickname: 'bobby' })];
    const own = await makeCircle({ name: 'Ours', type: 'Family', members: [{ playerId: alice.playerId, role: 'Owner' }] });
    const theirs = await makeCircle({ name: 'Theirs', type: 'Family', members: [{ playerId: alice.playerId }] });
    const nearby = await makeCircle({ name: 'Cafe', type: 'Location', visibility: 'Public' });
    const bobs = await makeCircle({ name: 'Bobs', members: [{ playerId: bob.playerId }] });
    await backend.control('PUT', `/players/${alice.playerId}/suggested`, [{ circleId: nearby, count: 4 }]);
    await backend.control('PUT', `/players/${alice.playerId}/combined`, [{ key: 'family', type: 'Family', anchorId: own, circleIds: [theirs] }]);

    signIn(alice);
    const { result, rerender, seen } = renderStore();
    await waitFor(() => expect(result.current.combined).toHaveLength(1));
    await waitFor(() => expect(result.current.suggested.map((s) => s.circle.id)).toEqual([nearby]));
    expect(new Set(result.current.items.map((c) => c.id))).toEqual(new Set([own, theirs]));
    expect([...result.current.absorbedIds]).toEqual([theirs]);
    expect(result.current.combined[0]?.anchor?.id).toBe(own);

    signIn(bob);
    rerender();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([bobs]));
    const bobSaw = seen.filter((s) => s.player === bob.playerId);
    expect(new Set(bobSaw.flatMap((s) => s.ids))).toEqual(new Set([bobs]));
    expect(bobSaw.flatMap((s) => s.extras)).toEqual([]);
  });

  it('shows what the backend holds after two changes of a circle it took in another order than they answered in', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const id = await makeCircle({ name: 'Rowers', members: [{ playerId: alice.playerId }] });
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items).toHaveLength(1));
    // The backend takes the first change at once, and its answer comes back after the second's.
    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${id}/sharing`, handle: 'beforeDelay', delay: 300, times: 1 });
    await act(async () => {
      const first = result.current.setSharing(id, { location: 'Precise' });
      await new Promise((resolve) => setTimeout(resolve, 50));
      await result.current.setNotifications(id, false, false);
      await first;
    });
    const held = (await callAs(backend, alice, 'GET', `circles/${id}`)) as { sharing: { location: string }; myNotifications: { messages: boolean } };
    expect([held.sharing.location, held.myNotifications.messages]).toEqual(['Precise', false]);
    await waitFor(() => {
      const shown = result.current.items.find((c) => c.id === id);
      expect([shown?.sharing?.location, shown?.myNotifications?.messages]).toEqual(['Precise', false]);
    });
  });

  it('drops a circle whose answer comes back without a role', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    // Alice manages the circle through its owning identity, not as a member.
    const circle = await makeCircle({ name: 'Club', members: [{ playerId: alice.playerId, role: 'Organizer' }], managers: [alice.playerId] });
    const other = await makeCircle({ name: 'Other', members: [{ playerId: alice.playerId }] });
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items).toHaveLength(2));

    await backend.control('DELETE', `/circles/${circle}/members/${alice.playerId}`);
    let answer: Awaited<ReturnType<typeof result.current.update>> | undefined;
    await act(async () => {
      answer = await result.current.update(circle, { name: 'Renamed' });
    });
    expect(answer).toMatchObject({ name: 'Renamed', canManage: true });
    expect(answer).not.toHaveProperty('myRole');
    expect(result.current.items.map((c) => c.id)).toEqual([other]);
    expect(JSON.parse(localStorage.getItem('op.circles') ?? '{}').items.map((c: { id: string }) => c.id)).toEqual([other]);

    // An answer with a role goes to the front.
    await act(async () => {
      await result.current.join(circle);
    });
    expect(result.current.items.map((c) => c.id)).toEqual([circle, other]);
  });

  it('refuses to act as a placeholder identity, given or selected, before any call', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const open = await makeCircle({ name: 'Open', visibility: 'Public' });
    signIn(alice);
    const { result, rerender } = renderStore();
    await waitFor(() => expect(result.current.ready).toBe(true));
    expect(result.current).toMatchObject({ canWrite: true, defaultIdentityId: 'identity-1' });
    await expect(result.current.join(open, 'local-abc12345')).rejects.toMatchObject({ kind: 'client', code: 'identity_not_synced' });

    signIn(alice, 'local-abc12345');
    rerender();
    expect(result.current).toMatchObject({ canWrite: false, defaultIdentityId: null });
    await expect(result.current.create({ name: 'New', type: 'Other' })).rejects.toMatchObject({ code: 'identity_not_synced' });
    const calls = await backend.requests();
    expect(calls.filter((c) => c.method === 'POST')).toEqual([]);
    // A synced identity passed explicitly still acts.
    await act(async () => {
      await result.current.join(open, 'identity-2');
    });
    expect(result.current.items.map((c) => c.id)).toEqual([open]);
  });

  it('counts members up and down, never below zero', async () => {
    const [alice, bob] = [await backend.createPlayer({ nickname: 'alice' }), await backend.createPlayer({ nickname: 'bobby' })];
    const circle = await makeCircle({ name: 'Club', members: [{ playerId: alice.playerId, role: 'Owner' }] });
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items[0]?.memberCount).toBe(1));
    await act(async () => {
      await result.current.addMember(circle, bob.playerId);
    });
    expect(result.current.items[0]?.memberCount).toBe(2);

    await backend.canned({ method: 'GET', path: '/api/mobile/circles', times: 1, body: { items: [{ ...result.current.items[0], memberCount: 0 }] } });
    await act(() => result.current.refresh());
    await act(async () => {
      await result.current.removeMember(circle, bob.playerId);
    });
    expect(result.current.items[0]?.memberCount).toBe(0);
  });

  it('removes a suggestion once it is confirmed or dismissed', async () => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const [cafe, park] = [await makeCircle({ name: 'Cafe', type: 'Location', visibility: 'Public' }), await makeCircle({ name: 'Park', type: 'Location' })];
    await backend.control('PUT', `/players/${alice.playerId}/suggested`, [
      { circleId: cafe, count: 3 },
      { circleId: park, count: 5 },
    ]);
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.suggested).toHaveLength(2));
    await act(async () => {
      await result.current.confirmLocation(cafe);
    });
    expect(result.current.items.map((c) => c.id)).toEqual([cafe]);
    await act(() => result.current.dismissLocation(park));
    expect(result.current.suggested).toEqual([]);
  });

  it.each(['leave', 'remove'] as const)('keeps a circle out that was left (%s) while a change to it was still on its way', async (how) => {
    const alice = await backend.createPlayer({ nickname: 'alice' });
    const id = await makeCircle({ name: 'Rowers', members: [{ playerId: alice.playerId, role: how === 'remove' ? 'Owner' : 'Member' }] });
    signIn(alice);
    const { result } = renderStore();
    await waitFor(() => expect(result.current.items.map((c) => c.id)).toEqual([id]));
    // The change answers with the circle as it stood before the member went.
    const before = await callAs(backend, alice, 'GET', `circles/${id}`);
    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${id}/sharing`, delay: 300, times: 1, body: before });
    const change = result.current.setSharing(id, { allowChat: false });
    await waitFor(async () => expect((await backend.requests()).some((r) => r.path.endsWith('/sharing'))).toBe(true));
    await act(() => result.current[how](id));
    await act(async () => {
      await change;
    });
    expect(result.current.items).toEqual([]);
  });
});
