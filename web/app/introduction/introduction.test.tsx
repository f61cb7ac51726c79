import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { loggedBearer, useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { callAs, circleMember } from '../../test/testMembers.ts';
import { signIn } from '../../test/testSocialSession.ts';
import IntroductionScreen from './[id].tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../../state/socialSession.ts', () => import('../../test/testSocialSession.ts'));

const backend = useTestBackend(target);

let ann: TestPlayer;
let bo: TestPlayer;
let circleId: string;
let introId: string;

const as = (player: TestPlayer, method: string, path: string, body?: unknown) => callAs(backend, player, method, path, body);

beforeEach(async () => {
  [ann, bo] = [await backend.createPlayer({ nickname: 'Ann' }), await backend.createPlayer({ nickname: 'Bo' })];
  circleId = ((await backend.control('POST', '/circles', { name: 'Book club', members: [circleMember(ann, 'Owner'), circleMember(bo)] })) as { id: string }).id;
  for (const player of [ann, bo]) await as(player, 'POST', `circles/${circleId}/introductions/opt-in`, { optIn: true });
  await as(ann, 'PUT', `circles/${circleId}/introductions`, { identityId: 'i-Ann', everyDays: 14, channel: 'Video' });
  const state = await as(ann, 'POST', `circles/${circleId}/introductions/run-now`);
  introId = state.mine.id;
});

function show(player: TestPlayer, id = introId) {
  signIn(player);
  const router = createTestRouter(
    [
      { path: '/introduction/:id', Component: IntroductionScreen },
      { path: '*', element: <p>elsewhere</p> },
    ],
    { initialEntries: ['/circles', `/introduction/${id}`], initialIndex: 1 },
  );
  render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
  return router;
}

const button = (name: string) => screen.queryByRole('button', { name }) as HTMLButtonElement | null;

const cy = { playerId: 'p-Cy', identity: { id: 'i-Cy', nickname: 'Cy' }, accepted: false };

/** An introduction the backend answers for `id` as it stands in `fields`, with Cy to meet unless said otherwise. */
function cannedIntroduction(id: string, fields: Record<string, unknown>) {
  return backend.canned({
    method: 'GET',
    path: `/api/mobile/introductions/${id}`,
    body: { id, circleId, circleName: 'Book club', acceptedByMe: false, priorEncounters: 0, others: [cy], ...fields },
  });
}

describe('the introduction screen', { timeout: 20_000 }, () => {
  it('takes the answers through to meeting, and leads back to the circle', async () => {
    await as(bo, 'POST', `introductions/${introId}/accept`);
    const router = show(ann);
    expect(await screen.findByRole('heading', { name: 'Meet Bo' })).toBeTruthy();
    expect(screen.getByText('Introduced by Book club')).toBeTruthy();
    expect(screen.getByText('You have never met.')).toBeTruthy();
    expect(screen.getByText(/^Suggested: Video · Answer by /)).toBeTruthy();

    fireEvent.click(button("I'm in") as HTMLButtonElement);
    fireEvent.click(button("I'm in") as HTMLButtonElement);
    expect(await screen.findByRole('button', { name: 'We met' })).toBeTruthy();
    const accepts = (await backend.requests()).filter((c) => c.method === 'POST' && c.path.endsWith('/accept') && c.headers.authorization === loggedBearer(ann.token));
    expect(accepts).toHaveLength(1);

    fireEvent.click(button('Video') as HTMLButtonElement);
    await waitFor(() => expect(router.state.location.pathname).toBe('/talk/conversation'));
    expect(Object.fromEntries(new URLSearchParams(router.state.location.search))).toEqual({ kind: 'Introduction', id: introId, mode: 'Video' });
    await router.navigate(-1);

    fireEvent.click(await screen.findByRole('button', { name: 'We met' }));
    expect(await screen.findByText('You met')).toBeTruthy();
    expect(button('We met')).toBeNull();
    expect(button('Chat')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/circle/${circleId}`));
  });

  it('after my yes, names who else is in, or says it is waiting', async () => {
    show(ann);
    fireEvent.click(await screen.findByRole('button', { name: "I'm in" }));
    expect(await screen.findByText('Waiting')).toBeTruthy();
    expect(button("I'm in")).toBeNull();
    expect(button('Chat')).toBeNull();
  });

  it('stays on a declined introduction with its status, without talk buttons', async () => {
    show(ann);
    fireEvent.click(await screen.findByRole('button', { name: 'Not this time' }));
    expect(await screen.findByText('Suggested: Video · Declined')).toBeTruthy();
    expect(button('Chat')).toBeNull();
    expect(button("I'm in")).toBeNull();
  });

  it('fetches the introduction again when an answer is refused, so one declined meanwhile shows as declined', async () => {
    show(ann);
    await screen.findByRole('button', { name: "I'm in" });
    await backend.control('PATCH', `/introductions/${introId}`, { status: 'Declined' });
    await backend.canned({ method: 'POST', path: `/api/mobile/introductions/${introId}/accept`, status: 409, body: { error: 'This introduction is closed.', code: 'introduction_closed' }, times: 1 });
    fireEvent.click(button("I'm in") as HTMLButtonElement);
    expect(await screen.findByText('Suggested: Video · Declined')).toBeTruthy();
    expect(button("I'm in")).toBeNull();
    expect(screen.getByText('This introduction is closed. (introduction_closed)')).toBeTruthy();
  });

  it('says an introduction is gone when an answer is refused and its fetch finds it no more', async () => {
    show(ann);
    await screen.findByRole('button', { name: "I'm in" });
    const gone = { status: 404, body: { error: 'There is no such introduction.', code: 'introduction_not_found' }, times: 1 };
    await backend.canned({ method: 'POST', path: `/api/mobile/introductions/${introId}/accept`, ...gone });
    await backend.canned({ method: 'GET', path: `/api/mobile/introductions/${introId}`, ...gone });
    fireEvent.click(button("I'm in") as HTMLButtonElement);
    await waitFor(() => expect(button("I'm in")).toBeNull());
    expect(screen.getAllByText(/There is no such introduction/).length).toBeGreaterThan(0);
  });

  it('titles an introduction of several people with the first two names', async () => {
    const person = (n: string) => ({ playerId: `p-${n}`, identity: { id: `i-${n}`, nickname: n }, accepted: false });
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/introductions/many',
      body: {
        id: 'many', circleId, circleName: null, status: 'Expired', acceptedByMe: false, channel: 'RealLife', expiresUtc: '2026-03-01T00:00:00Z',
        priorEncounters: 2, others: [person('Bo'), person('Cy'), person('Di')],
      },
    });
    show(ann, 'many');
    expect(await screen.findByRole('heading', { name: 'Meet Bo and Cy' })).toBeTruthy();
    expect(screen.getByText('You have met 2 times before.')).toBeTruthy();
    expect(screen.getByText('Suggested: In real life · Expired')).toBeTruthy();
    expect(screen.queryByText(/Introduced by/)).toBeNull();
  });

  it('words a status and a channel this client does not know without showing a text key', async () => {
    await cannedIntroduction('odd', { status: 'Withdrawn', channel: 'Hologram', expiresUtc: '2026-03-01T00:00:00Z' });
    show(ann, 'odd');
    expect(await screen.findByRole('heading', { name: 'Meet Cy' })).toBeTruthy();
    expect(screen.getByText('Status unknown')).toBeTruthy();
    expect(screen.queryByText(/app\.|Withdrawn|Hologram/)).toBeNull();
    expect(button("I'm in")).toBeNull();
  });

  it.each([
    ['names and counts of other types', { circleName: { name: 'Book club' }, priorEncounters: 'twice', others: [{ playerId: 'p-Cy', identity: { id: 7, nickname: { text: 'Cy' } }, accepted: true }] }],
    ['people that are no records', { status: 'Pending', others: [null, 'Cy', { playerId: 'p-Cy', identity: 'Cy', accepted: 'yes' }] }],
    ['no list of people', { status: 'Pending', others: { playerId: 'p-Cy' } }],
  ])('shows an introduction whose fields come as %s', async (_case, fields) => {
    await cannedIntroduction('odd', { status: 'Accepted', channel: 'Video', expiresUtc: '2026-03-01T00:00:00Z', ...fields });
    show(ann, 'odd');
    expect(await screen.findByRole('heading')).toBeTruthy();
    expect(screen.queryByText('This screen could not be shown. Reloading the page usually helps.')).toBeNull();
    expect(document.body.textContent).not.toMatch(/\[object|undefined|NaN/);
  });

  it('says so instead of spinning when the session has no token', async () => {
    // Signed in, but the token renewal at start failed.
    signIn({ ...bo, token: '' });
    const router = createTestRouter([{ path: '/introduction/:id', Component: IntroductionScreen }], { initialEntries: [`/introduction/${introId}`] });
    render(
      <I18nProvider>
        <TestRouterProvider router={router} />
      </I18nProvider>,
    );
    expect((await screen.findByRole('alert')).textContent).toMatch(/\(not_authenticated\)$/);
    expect((await backend.requests()).some((c) => c.path.startsWith('/api/mobile/introductions/'))).toBe(false);
  });

  it('shows no failure of the last introduction on the next, and leaves its answer free', async () => {
    await cannedIntroduction('next', { status: 'Pending', channel: 'Chat', expiresUtc: '2031-01-02T12:00:00Z' });
    await backend.canned({ method: 'POST', path: `/api/mobile/introductions/${introId}/accept`, status: 500, delay: 400, body: { error: 'Answers are resting' }, times: 1 });
    const router = show(ann);
    fireEvent.click(await screen.findByRole('button', { name: "I'm in" }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    await act(() => router.navigate('/introduction/next'));
    expect(await screen.findByRole('heading', { name: 'Meet Cy' })).toBeTruthy();
    expect(isInactive(button("I'm in"))).toBe(false);
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(screen.queryByText('Answers are resting')).toBeNull();
  });

  it('shows a failed load with its code in place of the content', async () => {
    show(bo, 'nobody-knows');
    expect(await screen.findByText('There is no such introduction. (introduction_not_found)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(await screen.findByText('elsewhere')).toBeTruthy();
  });
});
