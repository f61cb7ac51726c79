import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { bumpSyncNow } from '../platform/storage.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { callAs } from '../test/testMembers.ts';
import { renderCircleRoutes, Where } from '../test/renderCircleRoutes.tsx';
import { storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import CircleEditScreen from '../app/circle/[id]/edit.tsx';
import CircleCreateScreen from '../app/circle/create.tsx';
import { isInactive } from '../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
});

function renderAt(path: string, before = '/circles') {
  return renderCircleRoutes(
    [
      { path: '/circle/create', Component: CircleCreateScreen },
      { path: '/circle/:id/edit', Component: CircleEditScreen },
      { path: '*', Component: Where },
    ],
    [before, path],
  );
}

async function signIn(nickname: string): Promise<TestPlayer> {
  const player = await backend.createPlayer({ nickname });
  await backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname, isDefault: true }]);
  storeSession(storage, { playerId: player.playerId, token: player.token, nickname });
  return player;
}

async function circleOf(fields: Record<string, unknown>): Promise<string> {
  return ((await backend.control('POST', '/circles', { name: 'Rowers', type: 'Event', ...fields })) as { id: string }).id;
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const calls = async (method: string, suffix: string) => (await backend.requests()).filter((r) => r.method === method && r.path.endsWith(suffix));

describe('the edit screen', () => {
  it('tells the member when the circle was deleted elsewhere instead of waiting for ever', async () => {
    const me = await signIn('Olga');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Owner' }] });
    renderAt(`/circle/${id}/edit`);
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    // Another device deletes it; this one's list learns of it.
    await callAs(backend, me, 'DELETE', `circles/${id}`);
    act(() => bumpSyncNow('circles'));
    expect(await screen.findByText('There is no such circle. (circle_not_found)', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });

  it('shows a failed load with a way to try again instead of waiting for ever', async () => {
    const me = await signIn('Olga');
    // Run through an identity, not as a member: the circle is in no list, only a fetch shows it.
    const id = await circleOf({ managers: [me.playerId] });
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${id}`, status: 503, times: 1, body: { error: 'Resting.', code: 'down' } });
    renderAt(`/circle/${id}/edit`);
    expect(await screen.findByText('Resting. (down)', {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(button('Try again'));
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });

  it('tells a plain member that only organizers change the circle', async () => {
    const me = await signIn('Mina');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Member' }] });
    renderAt(`/circle/${id}/edit`);
    expect(await screen.findByText('Only organizers can change this circle.', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.queryByLabelText('Name')).toBeNull();
  });

  it('saves the form without the type, clears an emptied window, and goes back', async () => {
    const me = await signIn('Olga');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Owner' }], startsAt: '2026-09-12T16:00:00Z' });
    const router = renderAt(`/circle/${id}/edit`, `/circle/${id}`);
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    // The kind of circle cannot change once it exists.
    expect(screen.queryByText('What kind of circle')).toBeNull();
    fireEvent.change(field('Name'), { target: { value: 'R' } });
    expect(isInactive(button('Save changes'))).toBe(true);
    fireEvent.change(field('Name'), { target: { value: 'River rowers' } });
    fireEvent.change(field('Starts'), { target: { value: '' } });
    fireEvent.click(button('Save changes'));
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${id}`), { timeout: 10_000 });
    const patches = await calls('PATCH', `/circles/${id}`);
    expect(patches).toHaveLength(1);
    expect(patches[0]?.body).toMatchObject({ name: 'River rowers', startsAt: null, clearWindow: true, clearGeo: true, clearOwnedByIdentity: false });
    expect(patches[0]?.body).not.toHaveProperty('type');
  });

  it("lets an organizer save a circle that belongs to the owner's identity, and leaves it the owner's", async () => {
    const owner = await backend.createPlayer({ nickname: 'Olga' });
    const [crew] = (await backend.control('PUT', `/players/${owner.playerId}/identities`, [{ nickname: 'Olga Crew', isDefault: true }])) as Array<{ id: string }>;
    const me = await signIn('Oren');
    const id = await circleOf({
      type: 'Community',
      members: [
        { playerId: owner.playerId, role: 'Owner' },
        { playerId: me.playerId, role: 'Organizer' },
      ],
      ownedByIdentityId: crew?.id,
      ownedByIdentityName: 'Olga Crew',
    });
    const router = renderAt(`/circle/${id}/edit`, `/circle/${id}`);
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    // Whom it belongs to shows, although that identity is not the organizer's.
    expect((await screen.findByRole('radio', { name: 'Olga Crew' }, { timeout: 10_000 })).getAttribute('aria-checked')).toBe('true');
    fireEvent.change(field('Name'), { target: { value: 'River rowers' } });
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${id}`), { timeout: 10_000 });
    const [patch] = await calls('PATCH', `/circles/${id}`);
    expect(patch?.body).not.toHaveProperty('ownedByIdentityId');
    expect(patch?.body).toMatchObject({ name: 'River rowers', clearOwnedByIdentity: false });
    expect(await callAs(backend, me, 'GET', `circles/${id}`)).toMatchObject({ name: 'River rowers', ownedByIdentityId: crew?.id, ownedByIdentityName: 'Olga Crew' });
  });

  it.each([
    ['an event', 'Event'],
    // A circle of another kind that came by a place anyway: its hidden fields must not keep it.
    ['a friends circle', 'FriendGroup'],
  ])('lets the place of %s be removed', async (_name, type) => {
    const me = await signIn('Olga');
    const id = await circleOf({ type, members: [{ playerId: me.playerId, role: 'Owner' }], geo: { latitude: 52.5, longitude: 13.4, radiusMeters: 300 } });
    const router = renderAt(`/circle/${id}/edit`, `/circle/${id}`);
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    if (type === 'Event') {
      for (const label of ['Latitude', 'Longitude', 'Radius in meters']) fireEvent.change(field(label), { target: { value: '' } });
    } else {
      expect(screen.queryByLabelText('Latitude')).toBeNull();
    }
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${id}`), { timeout: 10_000 });
    expect((await calls('PATCH', `/circles/${id}`))[0]?.body).toMatchObject({ geo: null, clearGeo: true });
    expect(await callAs(backend, me, 'GET', `circles/${id}`)).toMatchObject({ geo: null });
  });

  it('keeps the place of a venue, which the form shows none for, through an edit', async () => {
    const me = await signIn('Olga');
    const geo = { latitude: 52.5, longitude: 13.4, radiusMeters: 300 };
    const id = await circleOf({ type: 'Location', members: [{ playerId: me.playerId, role: 'Owner' }], geo });
    const router = renderAt(`/circle/${id}/edit`, `/circle/${id}`);
    await waitFor(() => expect(field('Name').value).toBe('Rowers'), { timeout: 10_000 });
    expect(screen.queryByLabelText('Latitude')).toBeNull();
    fireEvent.change(field('Name'), { target: { value: 'Boat house' } });
    fireEvent.click(button('Save changes'));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${id}`), { timeout: 10_000 });
    const [patch] = await calls('PATCH', `/circles/${id}`);
    expect(patch?.body).not.toHaveProperty('clearGeo');
    expect(patch?.body).not.toHaveProperty('geo');
    expect(await callAs(backend, me, 'GET', `circles/${id}`)).toMatchObject({ name: 'Boat house', geo });
  });

  it('shows the offer-notifications failure without its code', async () => {
    const me = await signIn('Olga');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Owner' }] });
    renderAt(`/circle/${id}/edit`);
    await screen.findByRole('button', { name: 'Add a picture' }, { timeout: 10_000 });

    await backend.canned({ method: 'PATCH', path: `/api/mobile/circles/${id}`, status: 500, times: 1, body: { error: 'Not now.', code: 'busy' } });
    fireEvent.click(screen.getByRole('switch', { name: 'Offer notifications' }));
    expect(await screen.findByText('Not now.', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.queryByText('Not now. (busy)')).toBeNull();
  });

  it('asks before deleting, with the text for a circle of one, and lands on the circles tab', async () => {
    const me = await signIn('Olga');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Owner' }] });
    const router = renderAt(`/circle/${id}/edit`, `/circle/${id}`);
    fireEvent.click(await screen.findByRole('button', { name: 'Delete this circle' }, { timeout: 10_000 }));
    expect(screen.getByText('Delete Rowers?')).toBeTruthy();
    expect(screen.getByText('You are the only one in it. It disappears along with its invitations. This cannot be undone.')).toBeTruthy();

    await backend.canned({ method: 'DELETE', path: `/api/mobile/circles/${id}`, status: 500, times: 1, body: { error: 'Not now.', code: 'busy' } });
    fireEvent.click(button('Delete circle'));
    expect(await screen.findByText('Not now. (busy)', {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(button('Delete circle'));
    fireEvent.click(button('Delete circle'));
    await waitFor(() => expect(router.state.location.pathname).toBe('/circles'), { timeout: 10_000 });
    expect(await calls('DELETE', `/circles/${id}`)).toHaveLength(2);
    // Replaced: back does not return to the deleted circle's edit screen.
    await act(() => router.navigate(-1));
    expect(router.state.location.pathname).not.toBe(`/circle/${id}/edit`);
  });

  it('shows the organizer settings of the member visibility and keeps the last offered level', async () => {
    const me = await signIn('Olga');
    const id = await circleOf({ members: [{ playerId: me.playerId, role: 'Owner' }], memberVisibilityChoices: ['Everyone', 'Nobody'] });
    renderAt(`/circle/${id}/edit`);
    expect(await screen.findByText('What members may choose', {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Everyone here' }));
    await waitFor(() => expect(screen.getByRole('checkbox', { name: 'Everyone here' }).getAttribute('aria-checked')).toBe('false'), { timeout: 10_000 });
    expect(screen.getByText('New members start on Nobody.')).toBeTruthy();
    fireEvent.click(screen.getByRole('checkbox', { name: 'Nobody' }));
    expect(screen.getByRole('checkbox', { name: 'Nobody' }).getAttribute('aria-checked')).toBe('true');
    expect((await calls('PATCH', `/circles/${id}`)).map((r) => r.body)).toEqual([{ memberVisibilityChoices: ['Nobody'] }]);
  });
});

describe('the create screen', () => {
  it('forgets the place of an event once the kind changes to one without a place', async () => {
    await signIn('Olga');
    const router = renderAt('/circle/create');
    // The member's identity is there to create as.
    await screen.findByText('Who the circle belongs to', {}, { timeout: 10_000 });
    fireEvent.change(field('Name'), { target: { value: 'Rowers' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Event' }));
    fireEvent.click(screen.getByText('Add a place'));
    fireEvent.change(field('Latitude'), { target: { value: '152.5' } });
    fireEvent.change(field('Longitude'), { target: { value: '13.4' } });
    fireEvent.change(field('Radius in meters'), { target: { value: '300' } });
    expect(isInactive(button('Create circle'))).toBe(true);
    // No hidden field keeps the button off, and none sends a place.
    fireEvent.click(screen.getByRole('radio', { name: 'Friends' }));
    expect(screen.queryByLabelText('Latitude')).toBeNull();
    expect(isInactive(button('Create circle'))).toBe(false);
    fireEvent.click(screen.getByRole('radio', { name: 'Event' }));
    fireEvent.change(field('Latitude'), { target: { value: '52.5' } });
    fireEvent.click(screen.getByRole('radio', { name: 'Friends' }));
    fireEvent.click(button('Create circle'));
    await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/circle\/[0-9a-f-]{36}$/), { timeout: 10_000 });
    const [created] = await calls('POST', '/api/mobile/circles');
    expect(created?.body).toMatchObject({ type: 'FriendGroup', geo: null, locationJoinThreshold: 3 });
  });

  it('offers the fields of each kind, states the place rule, and opens the new circle', async () => {
    await signIn('Olga');
    const router = renderAt('/circle/create');
    await screen.findByText('A new circle');
    // The member's identity is there to create as.
    await screen.findByText('Who the circle belongs to', {}, { timeout: 10_000 });
    fireEvent.click(await screen.findByRole('radio', { name: 'Location' }));
    expect(screen.getByText('Where it is')).toBeTruthy();
    expect(screen.queryByText('Add a place')).toBeNull();
    fireEvent.click(screen.getByRole('radio', { name: 'Event' }));
    fireEvent.click(screen.getByText('Add a place'));
    fireEvent.change(field('Name'), { target: { value: 'Harvest fest' } });
    fireEvent.change(field('Latitude'), { target: { value: '52.5' } });
    fireEvent.change(field('Longitude'), { target: { value: '13.4' } });
    fireEvent.change(field('Radius in meters'), { target: { value: '0' } });
    expect(screen.getByText('Latitude from -90 to 90, longitude from -180 to 180, and a radius above 0 and up to 100000 m.')).toBeTruthy();
    fireEvent.change(field('Radius in meters'), { target: { value: '0.5' } });
    fireEvent.change(field('Country code'), { target: { value: 'de' } });
    expect(field('Country code').value).toBe('DE');
    // Closing the place only hides it: the values still count.
    fireEvent.click(screen.getByText('Place'));
    await waitFor(() => expect(isInactive(button('Create circle'))).toBe(false), { timeout: 10_000 });

    await backend.canned({ method: 'POST', path: '/api/mobile/circles', status: 500, times: 1, body: { error: 'Not now.', code: 'busy' } });
    fireEvent.click(button('Create circle'));
    expect(await screen.findByText('Not now. (busy)', {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(button('Create circle'));
    await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/circle\/[0-9a-f-]{36}$/), { timeout: 10_000 });
    const [, created] = await calls('POST', '/api/mobile/circles');
    expect(created?.body).toMatchObject({ name: 'Harvest fest', type: 'Event', geo: { latitude: 52.5, longitude: 13.4, radiusMeters: 0.5 }, address: { countryCode: 'DE' } });
    expect((created?.body as { identityId?: string }).identityId).toBeTruthy();
  });
});
