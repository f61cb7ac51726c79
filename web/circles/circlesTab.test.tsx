import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import CirclesTabScreen from '../app/(tabs)/circles.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { CirclesProvider } from './circles.tsx';
import type { Identity } from '../state/identityState.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { signIn } from '../test/testSocialSession.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';
import { isInactive } from '../test/inactive.ts';
import { pressShowMore, showMoreButton } from '../test/showMore.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));
const identityStore = vi.hoisted(() => ({ current: { identities: [] as Identity[], selected: null as Identity | null, offline: false } }));
vi.mock('../state/identity.tsx', () => ({ useIdentity: () => identityStore.current }));

const backend = useTestBackend(target);

const identity = (id: string, name: string): Identity => ({ id, name, imageUrl: null, isDefault: false, createdAt: 0 });

let ann: TestPlayer;

async function makeCircle(fields: Record<string, unknown>): Promise<string> {
  return ((await backend.control('POST', '/circles', fields)) as { id: string }).id;
}

function actAs(identities: Identity[], selected: Identity) {
  identityStore.current = { identities, selected, offline: false };
  signIn(ann, selected.id);
}

function showTab() {
  const router = createTestRouter(
    [
      { path: '/circles', Component: CirclesTabScreen },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/circles'] },
  );
  render(
    <I18nProvider>
      <CirclesProvider>
        <TestRouterProvider router={router} />
      </CirclesProvider>
    </I18nProvider>,
  );
  return router;
}

const confirms = async () => (await backend.requests()).filter((c) => c.path.endsWith('/confirm-location-join'));

beforeEach(async () => {
  localStorage.clear();
  ann = await backend.createPlayer({ nickname: 'Ann' });
});

describe('the circles tab', { timeout: 20_000 }, () => {
  it('shelves circles and groups, lists what a group is made of and opens what is pressed', async () => {
    const ours = await makeCircle({ name: 'Ours', type: 'Family', members: [{ playerId: ann.playerId, role: 'Owner', identity: { id: 'ia', nickname: 'Ann' } }] });
    const cousins = await makeCircle({ name: 'Cousins', type: 'Family', members: [{ playerId: ann.playerId }, { playerId: 'someone' }] });
    await makeCircle({
      name: 'Gig',
      type: 'Event',
      isActive: true,
      startsAt: '2026-06-05T12:00:00Z',
      members: [{ playerId: ann.playerId, role: 'Organizer' }],
    });
    await backend.control('PUT', `/players/${ann.playerId}/combined`, [{ key: 'fam', type: 'Family', anchorId: ours, circleIds: [cousins] }]);
    actAs([identity('ia', 'Ann')], identity('ia', 'Ann'));
    const router = showTab();

    expect(await screen.findByText('All family circles')).toBeTruthy();
    const headings = screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
    expect(headings).toEqual(['Happening now', 'Your people']);
    expect(screen.getByText(/^Event · 1 member · Organizer · Jun 5$/)).toBeTruthy();
    // The circle inside the group is not shelved on its own.
    const people = screen.getByText('Your people').closest('section') as HTMLElement;
    expect(within(people).queryByText('Cousins')).toBeNull();
    expect(within(people).getByText('Ours')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Circles this is made of' }));
    const sheet = await screen.findByRole('dialog');
    fireEvent.click(within(sheet).getByRole('button', { name: /Cousins/ }));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${cousins}`));

    await router.navigate('/circles');
    fireEvent.click(await screen.findByRole('button', { name: /All family circles/ }));
    await waitFor(() => expect(router.state.location.pathname + router.state.location.search).toBe('/circle/combined?key=fam'));

    await router.navigate('/circles');
    fireEvent.click(await screen.findByRole('button', { name: 'New circle' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/circle/create'));
  });

  it('joins a suggested circle once however often pressed, and lets another go', async () => {
    const cafe = await makeCircle({ name: 'Cafe', type: 'Location', visibility: 'Public' });
    const park = await makeCircle({ name: 'Park', type: 'Location', visibility: 'Public' });
    await backend.control('PUT', `/players/${ann.playerId}/suggested`, [
      { circleId: cafe, count: 4 },
      { circleId: park, count: 2 },
    ]);
    actAs([identity('ia', 'Ann'), identity('ib', 'Annie')], identity('ia', 'Ann'));
    showTab();

    expect(await screen.findByText('You seem to be here')).toBeTruthy();
    expect(screen.getByText('Location. You have opened the app here 4 times. Join it if you are orvantating with it.')).toBeTruthy();
    expect(screen.getByText('No circles yet. Start one, or join one through a link.')).toBeTruthy();
    const cafeCard = screen.getByText('Are you at Cafe?').parentElement as HTMLElement;
    fireEvent.click(within(cafeCard).getByRole('button', { name: 'Yes, join' }));
    fireEvent.click(within(cafeCard).getByRole('button', { name: 'Yes, join' }));
    await waitFor(() => expect(screen.queryByText('Are you at Cafe?')).toBeNull());
    expect(await screen.findByRole('heading', { name: 'Events' })).toBeTruthy();
    expect(await confirms()).toHaveLength(1);

    const parkCard = screen.getByText('Are you at Park?').parentElement as HTMLElement;
    fireEvent.click(within(parkCard).getByRole('button', { name: 'Not now' }));
    await waitFor(() => expect(screen.queryByText('You seem to be here')).toBeNull());
  });

  it('with only a placeholder identity, "New circle" is off and joining ends in the plain failure', async () => {
    const cafe = await makeCircle({ name: 'Cafe', type: 'Location', visibility: 'Public' });
    await backend.control('PUT', `/players/${ann.playerId}/suggested`, [{ circleId: cafe, count: 3 }]);
    actAs([identity('local-1', 'Me')], identity('local-1', 'Me'));
    showTab();
    const join = await screen.findByRole('button', { name: 'Yes, join' });
    expect(isInactive(screen.getByRole('button', { name: 'New circle' }))).toBe(true);
    expect(isInactive(join)).toBe(false);
    fireEvent.click(join);
    expect(await screen.findByText('Something went wrong. Please try again.')).toBeTruthy();
    expect(await confirms()).toEqual([]);
    expect(screen.getByText('Are you at Cafe?')).toBeTruthy();
  });

  it("shows the store's failure and keeps the list", async () => {
    await makeCircle({ name: 'Ours', type: 'Family', members: [{ playerId: ann.playerId }] });
    actAs([identity('ia', 'Ann')], identity('ia', 'Ann'));
    showTab();
    expect(await screen.findByText('Ours')).toBeTruthy();
    await backend.canned({ method: 'GET', path: '/api/mobile/circles', status: 500, times: 1, body: { error: 'Circles are resting', code: 'resting' } });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(await screen.findByText('Circles are resting')).toBeTruthy();
    expect(screen.getByText('Ours')).toBeTruthy();
  });

  it('draws a page of circles at a time however many the backend sends', async () => {
    const items = Array.from({ length: 120 }, (_, i) => ({
      id: `circle-${i}`,
      name: `Circle ${i}`,
      type: 'FriendGroup',
      visibility: 'InviteOnly',
      memberCount: 2,
      myRole: 'Member',
      createdUtc: '2026-01-01T00:00:00Z',
    }));
    await backend.canned({ method: 'GET', path: '/api/mobile/circles', body: { items, nextCursor: null } });
    actAs([identity('ia', 'Ann')], identity('ia', 'Ann'));
    showTab();
    await screen.findByText('Circle 0');
    const drawn = () => screen.queryAllByText(/^Circle \d+$/).length;
    expect(drawn()).toBe(50);
    const asked = (await backend.requests()).filter((c) => c.path === '/api/mobile/circles').length;
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(100));
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(120));
    expect(showMoreButton()).toBeNull();
    expect((await backend.requests()).filter((c) => c.path === '/api/mobile/circles').length).toBe(asked);
  });
});
