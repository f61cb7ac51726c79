import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { installGeolocation, type GeolocationStub } from '../test/testGeolocation.ts';
import { renderCircleRoutes, Where } from '../test/renderCircleRoutes.tsx';
import { storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import CircleDetailScreen from '../app/circle/[id]/index.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
let storage: FakeStorage;
let geolocation: GeolocationStub;
beforeEach(() => {
  storage = installFakeStorage();
  geolocation = installGeolocation();
});
afterEach(() => geolocation.uninstall());

/** A member of a circle, shown there as their own default identity. */
async function memberOf(fields: Record<string, unknown>) {
  const me = await backend.createPlayer({ nickname: 'Mina' });
  const [identity] = (await backend.control('PUT', `/players/${me.playerId}/identities`, [{ nickname: 'Mina', isDefault: true }])) as Array<{ id: string }>;
  const { id } = (await backend.control('POST', '/circles', {
    name: 'Rowers',
    members: [{ playerId: me.playerId, role: 'Member', identity: { id: identity?.id, nickname: 'Mina' } }],
    ...fields,
  })) as { id: string };
  storeSession(storage, { playerId: me.playerId, token: me.token, nickname: 'Mina' });
  renderCircleRoutes(
    [
      { path: '/circle/:id', Component: CircleDetailScreen },
      { path: '*', Component: Where },
    ],
    [`/circle/${id}`],
  );
  await screen.findByText('You in this circle', {}, { timeout: 10_000 });
  return { id, identityId: identity?.id ?? '' };
}

const calls = async () => (await backend.requests()).filter((r) => r.method !== 'GET').map((r) => `${r.method} ${r.path}`);
const openRow = (title: string) => fireEvent.click(screen.getByRole('button', { name: new RegExp(`^${title}`) }));

describe('the member settings of a circle', () => {
  it('switches the shown identity findable before it shares an exact location', async () => {
    const { id, identityId } = await memberOf({ visibility: 'InviteOnly' });
    openRow('Your location');
    fireEvent.click(screen.getByRole('radio', { name: 'Exact' }));
    await waitFor(() => expect(screen.getByRole('button', { name: /^Your location/ }).textContent).toContain('Exact'), { timeout: 10_000 });
    const sent = await calls();
    expect(sent.indexOf(`PATCH /api/mobile/identities/${identityId}`)).toBeGreaterThanOrEqual(0);
    expect(sent.indexOf(`PATCH /api/mobile/identities/${identityId}`)).toBeLessThan(sent.indexOf(`POST /api/mobile/circles/${id}/sharing`));
  });

  it('sends both notification values with the changed one new', async () => {
    const { id } = await memberOf({});
    fireEvent.click(screen.getByRole('switch', { name: 'Ring me for calls' }));
    await waitFor(() => expect(screen.getByRole('switch', { name: 'Ring me for calls' }).getAttribute('aria-checked')).toBe('false'), { timeout: 10_000 });
    const posted = (await backend.requests()).find((r) => r.path === `/api/mobile/circles/${id}/notifications`);
    expect(posted?.body).toEqual({ messages: true, calls: false });
  });

  it('offers connecting where members may connect, and says why not in a public circle', async () => {
    await memberOf({ visibility: 'Public' });
    expect(screen.getByText(/Anyone can join this circle, so members can't send each other connection requests here/)).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Let members connect with you/ })).toBeNull();
  });

  it('keeps a failed save on its own row', async () => {
    const { id } = await memberOf({ visibility: 'InviteOnly' });
    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${id}/sharing`, status: 500, times: 1, body: { error: 'Not now.', code: 'busy' } });
    openRow('Let members connect with you');
    fireEvent.click(screen.getAllByRole('radio', { name: 'Off' }).at(-1)!);
    expect(await screen.findByText('Not now. (busy)', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getAllByText('Not now. (busy)')).toHaveLength(1);
  });
});
