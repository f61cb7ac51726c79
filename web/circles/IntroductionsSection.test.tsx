import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useLocation } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fetchCircle, type Circle } from '../api/circles.ts';
import { I18nProvider } from '../i18n/index.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { callAs, circleMember } from '../test/testMembers.ts';
import { signIn } from '../test/testSocialSession.ts';
import IntroductionScreen from '../app/introduction/[id].tsx';
import { IntroductionsSection } from './IntroductionsSection.tsx';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';
import { isInactive } from '../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

let ann: TestPlayer;
let bo: TestPlayer;
let cy: TestPlayer;
let circleId: string;

const as = (player: TestPlayer, method: string, path: string, body?: unknown) => callAs(backend, player, method, path, body);

beforeEach(async () => {
  [ann, bo, cy] = [await backend.createPlayer({ nickname: 'Ann' }), await backend.createPlayer({ nickname: 'Bo' }), await backend.createPlayer({ nickname: 'Cy' })];
  circleId = ((await backend.control('POST', '/circles', { name: 'Book club', members: [circleMember(ann, 'Owner'), circleMember(bo), circleMember(cy)] })) as { id: string }).id;
  for (const player of [bo, cy]) await as(player, 'POST', `circles/${circleId}/introductions/opt-in`, { optIn: true });
});

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname}</p>;
}

/** The section on its own, or (`onCircleScreen`) at the circle's address, opened from the tab, with the introduction screen. */
async function showSection(player: TestPlayer, identityId: string | null = `i-${player.nickname}`, circle?: Circle, onCircleScreen = false) {
  signIn(player, identityId ?? 'identity-1');
  const shown = circle ?? (await fetchCircle(player.token, circleId));
  const section = <IntroductionsSection circle={shown} identityId={identityId} />;
  const router = onCircleScreen
    ? createTestRouter(
        [
          { path: '/circle/:id', element: section },
          { path: '/introduction/:id', Component: IntroductionScreen },
          { path: '*', Component: Where },
        ],
        { initialEntries: ['/circles', `/circle/${circleId}`], initialIndex: 1 },
      )
    : createTestRouter(
        [
          { path: '/', element: section },
          { path: '*', Component: Where },
        ],
        { initialEntries: ['/'] },
      );
  render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
  return router;
}

const button = (name: string) => screen.getByRole('button', { name }) as HTMLButtonElement;
const calls = async (method: string, suffix: string) => (await backend.requests()).filter((c) => c.method === method && c.path.endsWith(suffix));

describe('IntroductionsSection', { timeout: 20_000 }, () => {
  it('lets an organizer set up a plan, run a round, pause and remove it', async () => {
    await showSection(ann);
    expect(await screen.findByText('2 taking part')).toBeTruthy();
    fireEvent.click(button('Set up introductions'));
    fireEvent.click(screen.getByRole('radio', { name: 'Every 30 days' }));
    fireEvent.click(screen.getByRole('radio', { name: 'In real life' }));
    fireEvent.click(button('Set up introductions'));
    expect(await screen.findByText('Every 30 days · In real life')).toBeTruthy();
    expect(screen.getByText(/^Next round /)).toBeTruthy();
    expect((await calls('PUT', '/introductions'))[0]?.body).toEqual({ identityId: 'i-Ann', everyDays: 30, channel: 'RealLife' });

    fireEvent.click(button('Start a round now'));
    expect(await screen.findByText(/^Round open until .*: 1 introduction among 2 people$/)).toBeTruthy();

    fireEvent.click(button('Pause'));
    expect(await screen.findByText('Paused')).toBeTruthy();
    expect(button('Resume')).toBeTruthy();

    // The editor opens on the plan's own choices.
    fireEvent.click(button('Change'));
    expect(screen.getByRole('radio', { name: 'Every 30 days' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(button('Cancel'));

    fireEvent.click(button('Remove'));
    await waitFor(() => expect(button('Set up introductions')).toBeTruthy());
    expect(screen.queryByText('Paused')).toBeNull();
  });

  it('runs one action at a time, reloads after an answer that is no state, and keeps failures under their key', async () => {
    await as(ann, 'PUT', `circles/${circleId}/introductions`, { identityId: 'i-Ann', everyDays: 14, channel: 'Any' });
    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${circleId}/introductions/run-now`, delay: 300, times: 1, body: { ok: true } });
    await showSection(ann);
    await screen.findByText('Every 14 days · Any way they like');
    const loadsBefore = (await calls('GET', '/introductions')).length;
    fireEvent.click(button('Start a round now'));
    fireEvent.click(button('Start a round now'));
    // Everything else waits while it runs, the switch too.
    await waitFor(() => expect(isInactive(button('Pause'))).toBe(true));
    expect(isInactive(screen.getByRole('switch'))).toBe(true);
    await waitFor(async () => expect((await calls('GET', '/introductions')).length).toBe(loadsBefore + 1));
    expect(await calls('POST', '/run-now')).toHaveLength(1);

    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${circleId}/introductions/run-now`, status: 409, times: 1, body: { error: 'Not now', code: 'too_soon' } });
    await waitFor(() => expect(isInactive(button('Start a round now'))).toBe(false));
    fireEvent.click(button('Start a round now'));
    expect(await screen.findByText('Not now (too_soon)')).toBeTruthy();
    // The switch's own slot stays clear.
    expect(screen.getAllByRole('alert')).toHaveLength(1);
  });

  it('shows a paused plan and only the five newest rounds', async () => {
    const rounds = Array.from({ length: 7 }, (_, i) => ({
      id: `r${i}`,
      openedUtc: `2026-0${i + 1}-10T12:00:00Z`,
      pairingCount: 4,
      participantCount: 9,
      actedOnPercent: i === 0 ? null : 50,
    }));
    await backend.canned({
      method: 'GET',
      path: `/api/mobile/circles/${circleId}/introductions`,
      body: {
        optedIn: false,
        optedInCount: 9,
        mine: null,
        plan: { everyDays: 7, channel: 'Video', paused: true, nextRunUtc: null },
        canManage: true,
        currentRound: null,
        pastRounds: rounds,
      },
    });
    await showSection(ann);
    expect(await screen.findByText('Paused')).toBeTruthy();
    expect(button('Resume')).toBeTruthy();
    expect(screen.queryByText(/^Next round/)).toBeNull();
    const past = screen.getAllByTestId('past-round').map((row) => row.textContent);
    expect(past).toHaveLength(5);
    expect(past[0]).toMatch(/: 4 introductions among 9 people · Too few to report a percentage$/);
    expect(past[1]).toMatch(/· 50% acted on$/);
  });

  it('without an identity in the circle the plan cannot be set up or paused, but rounds still run and remove', async () => {
    await showSection(ann, null);
    await screen.findByText('2 taking part');
    expect(isInactive(button('Set up introductions'))).toBe(true);

    await as(ann, 'PUT', `circles/${circleId}/introductions`, { identityId: 'i-Ann', everyDays: 14, channel: 'Chat' });
    cleanup();
    await showSection(ann, null);
    await screen.findByText('Every 14 days · Chat');
    expect(isInactive(button('Pause'))).toBe(true);
    expect(isInactive(button('Start a round now'))).toBe(false);
    expect(isInactive(button('Remove'))).toBe(false);
  });

  it('keeps the switch working from the circle when the state cannot load', async () => {
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${circleId}/introductions`, status: 500, times: 1, body: { error: 'Down', code: 'down' } });
    await showSection(ann);
    expect(await screen.findByText('Down (down)')).toBeTruthy();
    const toggle = screen.getByRole('switch');
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle);
    // The call succeeded and the state loaded again: the member takes part now.
    expect(await screen.findByText('3 taking part')).toBeTruthy();
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true');
  });

  it.each([
    {
      name: "an organizer's plan and rounds whose counts, times and flags come as other types",
      state: {
        optedIn: 'yes',
        optedInCount: { n: 2 },
        mine: null,
        plan: { everyDays: { days: 7 }, channel: 5, paused: 'no', nextRunUtc: 7 },
        canManage: true,
        currentRound: { closesUtc: {}, pairingCount: 'two', participantCount: null },
        pastRounds: [{ id: 'r1', openedUtc: 3, pairingCount: {}, participantCount: 'x', actedOnPercent: 'half' }],
      },
      // Times that do not read leave no gap: the open round is said without its end, the next
      // round and a past round that cannot be dated are left out.
      shown: ['0 taking part', 'Pause', 'Round open: 0 introductions among 0 people'],
      hidden: ['Next round', 'Too few to report a percentage'],
    },
    {
      name: 'an own introduction without an id, and a manage flag that is no flag',
      state: { optedIn: true, optedInCount: 3, mine: { id: { v: 1 }, status: 'Pending', others: [] }, plan: null, canManage: 'yes', currentRound: null, pastRounds: null },
      shown: ['3 taking part'],
      hidden: ['Your introduction', 'Set up introductions'],
    },
  ])('reads the state field by field: $name', async ({ state, shown, hidden }) => {
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${circleId}/introductions`, body: state });
    await showSection(ann);
    await screen.findByText(shown[0] as string);
    const section = screen.getByRole('region', { name: 'Introductions' });
    for (const text of shown) expect(section.textContent).toContain(text);
    for (const text of hidden) expect(section.textContent).not.toContain(text);
    expect(section.textContent).not.toMatch(/\[object|undefined|NaN|null|Every \S* days/);
  });

  it("shows a member their own introduction and opens it", async () => {
    await as(ann, 'PUT', `circles/${circleId}/introductions`, { identityId: 'i-Ann', everyDays: 14, channel: 'Any' });
    await as(ann, 'POST', `circles/${circleId}/introductions/run-now`);
    const router = await showSection(bo, undefined, undefined, true);
    const card = await screen.findByRole('button', { name: /Your introduction/ });
    expect(within(card).getByText('Cy · Waiting')).toBeTruthy();
    // A plain member sees no organizer card.
    expect(screen.queryByRole('button', { name: 'Start a round now' })).toBeNull();
    fireEvent.click(card);
    await waitFor(() => expect(router.state.location.pathname).toMatch(/^\/introduction\/.+/));

    // Back returns to the circle it was opened from, and the circle's own back then leaves it:
    // no second copy of the circle stands in between.
    expect(await screen.findByRole('heading', { name: 'Meet Cy' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${circleId}`));
    await router.navigate(-1);
    expect(router.state.location.pathname).toBe('/circles');
  });
});
