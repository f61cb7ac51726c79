import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { MEET_POLL_MS } from '../../meet/useMeetRecord.ts';
import { installGeolocation, type GeolocationStub } from '../../test/testGeolocation.ts';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import MeetScreen from './[id].tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const session = vi.hoisted(() => ({ current: { status: 'signedIn', playerId: null as string | null, token: null as string | null } }));
vi.mock('../../state/auth.tsx', () => ({ useAuth: () => session.current }));
vi.mock('../../state/identity.tsx', () => ({ useIdentity: () => ({ selected: { id: 'ia', name: 'Ann' } }) }));

const backend = useTestBackend(target);
let geo: GeolocationStub;
let ann: TestPlayer;
let bo: TestPlayer;
let visibility: DocumentVisibilityState = 'visible';

function as(player: TestPlayer) {
  return async (method: string, path: string, body?: unknown) => {
    const res = await fetch(`${backend.origin}/api/mobile/${path}`, {
      method,
      headers: { Authorization: `Bearer ${player.token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    return (await res.json()) as Record<string, any>;
  };
}

/** A meet request Ann asked Bo (or another) for; answered by Bo when `status` says so. */
async function meet(status: 'Pending' | 'Accepted' | 'Declined' | 'Expired' = 'Pending', other = { player: bo, nickname: 'Bo' }) {
  const { id: connectionId } = (await backend.control('POST', '/connections', {
    playerId: ann.playerId,
    otherPlayerId: other.player.playerId,
    identity: { id: 'ia', nickname: 'Ann' },
    otherIdentity: { id: `i-${other.nickname}`, nickname: other.nickname },
  })) as { id: string };
  const id = (await as(ann)('POST', 'meet/requests', { connectionId })).id as string;
  if (status === 'Accepted') await as(bo)('POST', `meet/requests/${id}/accept`);
  if (status === 'Declined') await as(bo)('POST', `meet/requests/${id}/decline`);
  if (status === 'Expired') await backend.control('POST', `/meet/requests/${id}`, { status });
  return { id, connectionId };
}

function showAs(player: TestPlayer, id: string) {
  session.current = { status: 'signedIn', playerId: player.playerId, token: player.token };
  const router = createTestRouter([{ path: '/meet/:id', Component: MeetScreen }], { initialEntries: [`/meet/${id}`] });
  return render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
}

async function calls(method: string, path: string) {
  return (await backend.requests()).filter((c) => c.method === method && c.path === path);
}

function showPage(state: DocumentVisibilityState) {
  visibility = state;
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

beforeEach(async () => {
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  geo = installGeolocation();
  ann = await backend.createPlayer({ nickname: 'Ann' });
  bo = await backend.createPlayer({ nickname: 'Bo' });
});
afterEach(() => {
  geo.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the meet screen', { timeout: 20_000 }, () => {
  it('polls while open, sends positions at most every 3 seconds, and stops watching while hidden', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'], shouldAdvanceTime: true });
    const { id } = await meet('Accepted');
    showAs(ann, id);
    await screen.findByText('Waiting for both positions.');
    await waitFor(() => expect(geo.watching).toBe(1));
    const polls = (await calls('GET', `/api/mobile/meet/requests/${id}`)).length;
    await act(() => vi.advanceTimersByTimeAsync(MEET_POLL_MS));
    await waitFor(async () => expect((await calls('GET', `/api/mobile/meet/requests/${id}`)).length).toBe(polls + 1));

    for (let second = 0; second < 4; second += 1) {
      act(() => geo.emit({ latitude: 52.52 + second / 1000, longitude: 13.405 }));
      await act(() => vi.advanceTimersByTimeAsync(1_000));
    }
    const sent = async () => (await backend.control('GET', '/meet/positions')) as Array<{ latitude: number }>;
    await waitFor(async () => expect((await sent()).map((p) => p.latitude)).toEqual([52.52, 52.523]));

    showPage('hidden');
    expect(geo.watching).toBe(0);
    act(() => geo.emit());
    showPage('visible');
    expect(geo.watching).toBe(1);
    expect(await sent()).toHaveLength(2);
  });

  it('sends no position once the member pressed "Stop sharing", while the end is on its way', async () => {
    const { id } = await meet('Accepted');
    showAs(ann, id);
    await waitFor(() => expect(geo.watching).toBe(1));
    await backend.canned({ method: 'POST', path: `/api/mobile/meet/requests/${id}/end`, status: 200, delay: 400, body: { ok: true }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Stop sharing' }));
    await waitFor(async () => expect(await calls('POST', `/api/mobile/meet/requests/${id}/end`)).toHaveLength(1));
    act(() => geo.emit());
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(await calls('POST', `/api/mobile/meet/requests/${id}/position`)).toEqual([]);
  });

  it('takes the last watched position for the place, even one that was not sent', async () => {
    const { id, connectionId } = await meet('Accepted');
    const encounter = await as(bo)('POST', 'encounters', { connectionId, type: 'RealWorld', source: 'MeetRequest' });
    await as(ann)('POST', `encounters/${encounter.id}/confirm`);
    showAs(ann, id);
    await screen.findByText('Keep where you met?');
    await waitFor(() => expect(geo.watching).toBe(1));
    act(() => geo.emit({ latitude: 1, longitude: 2 }));
    act(() => geo.emit({ latitude: 3, longitude: 4 }));
    fireEvent.click(screen.getByRole('button', { name: 'Just the area' }));
    await screen.findByText('Waiting for Bo to agree.');
    expect((await calls('POST', `/api/mobile/encounters/${encounter.id}/place`)).map((c) => c.body)).toEqual([{ latitude: 3, longitude: 4, precision: 'Coarse' }]);
  });

  it('says plainly when location is refused, and sends nothing', async () => {
    geo.failure = 1;
    const { id } = await meet('Accepted');
    showAs(ann, id);
    await screen.findByText('Waiting for both positions.');
    await waitFor(() => expect(geo.watching).toBe(1));
    act(() => geo.emit());
    await screen.findByText('Location is off for Orvantance Pellit in Settings.');
    geo.failure = 2;
    act(() => geo.emit());
    await screen.findByText('This computer has no location service, so your position cannot be shared.');
    expect(await calls('POST', `/api/mobile/meet/requests/${id}/position`)).toEqual([]);
  });

  it.each([
    ['Pending', 'ann', 'Asked. Waiting for Bo to answer.'],
    ['Pending', 'bo', 'Ann is around and wants to meet. Accept, and you both see each other on the map.'],
    ['Declined', 'ann', 'Bo cannot meet right now.'],
    ['Declined', 'bo', 'You said not now.'],
    ['Expired', 'ann', 'This ran out before it happened.'],
  ] as const)('a %s meet shows %s: "%s"', async (status, who, text) => {
    const { id } = await meet(status);
    showAs(who === 'ann' ? ann : bo, id);
    await screen.findByText(text);
  });

  it('lets the one asked accept, and fetches the meet again after an action that answers an encounter', async () => {
    const { id } = await meet();
    showAs(bo, id);
    fireEvent.click(await screen.findByRole('button', { name: 'Yes, let us meet' }));
    await screen.findByText('Stop sharing');
    const before = (await calls('GET', `/api/mobile/meet/requests/${id}`)).length;
    fireEvent.click(screen.getByRole('button', { name: 'We met in real life' }));
    await screen.findByText('Recorded. Waiting for Ann to confirm.');
    expect((await calls('GET', `/api/mobile/meet/requests/${id}`)).length).toBeGreaterThan(before);
  });

  it('shows progress on the pressed answer alone, and clears the last action\'s failure when another starts', async () => {
    const { id } = await meet();
    showAs(bo, id);
    await backend.canned({ method: 'POST', path: `/api/mobile/meet/requests/${id}/decline`, status: 500, delay: 300, body: { error: 'Cannot answer now' }, times: 1 });
    fireEvent.click(await screen.findByRole('button', { name: 'Not now' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Not now' }).getAttribute('aria-busy')).toBe('true'));
    expect(screen.getByRole('button', { name: 'Yes, let us meet' }).getAttribute('aria-busy')).toBe('false');
    await screen.findByText('Cannot answer now');

    fireEvent.click(screen.getByRole('button', { name: 'Yes, let us meet' }));
    await screen.findByText('Stop sharing');
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters', status: 500, body: { error: 'Cannot record now' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'We met in real life' }));
    await screen.findByText('Cannot record now');
    await backend.canned({ method: 'POST', path: `/api/mobile/meet/requests/${id}/end`, status: 200, delay: 300, body: { ok: true }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Stop sharing' }));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Stop sharing' }).getAttribute('aria-busy')).toBe('true'));
    expect(screen.queryByText('Cannot record now')).toBeNull();
  });

  /** Ann's accepted meet with Bo on screen, and a pending one with Cy to switch to. */
  async function twoMeetsAtFirst() {
    const { id: first } = await meet('Accepted');
    const { id: second } = await meet('Pending', { player: await backend.createPlayer({ nickname: 'Cy' }), nickname: 'Cy' });
    session.current = { status: 'signedIn', playerId: ann.playerId, token: ann.token };
    const router = createTestRouter([{ path: '/meet/:id', Component: MeetScreen }], { initialEntries: [`/meet/${first}`] });
    render(
      <I18nProvider>
        <TestRouterProvider router={router} />
      </I18nProvider>,
    );
    return { first, second, router };
  }

  it('shows only the meet it was opened for when an action on the last one answers after the switch', async () => {
    const { first, second, router } = await twoMeetsAtFirst();
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters', status: 201, delay: 400, body: { id: 'late', status: 'Pending' }, times: 1 });
    fireEvent.click(await screen.findByRole('button', { name: 'We met in real life' }));
    await waitFor(async () => expect(await calls('POST', '/api/mobile/encounters')).toHaveLength(1));
    await act(() => router.navigate(`/meet/${second}`));
    await screen.findByText('Meet Cy');
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.getByText('Meet Cy')).toBeTruthy();
    expect(screen.queryByText('Meet Bo')).toBeNull();
  });

  it('shows no failure of the last meet on the next, and leaves its buttons free', async () => {
    const { first, second, router } = await twoMeetsAtFirst();
    await backend.canned({ method: 'POST', path: `/api/mobile/meet/requests/${first}/end`, status: 500, delay: 400, body: { error: 'Cannot end now' }, times: 1 });
    fireEvent.click(await screen.findByRole('button', { name: 'Stop sharing' }));
    await waitFor(async () => expect(await calls('POST', `/api/mobile/meet/requests/${first}/end`)).toHaveLength(1));
    await act(() => router.navigate(`/meet/${second}`));
    await screen.findByText('Meet Cy');
    expect(isInactive(screen.getByRole('button', { name: 'Take it back' }))).toBe(false);
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.queryByText('Cannot end now')).toBeNull();
  });

  it('fetches the meet again when an action is refused: one ended by the other side shows as such, one gone as gone', async () => {
    const { id } = await meet();
    const view = showAs(bo, id);
    await screen.findByRole('button', { name: 'Yes, let us meet' });
    await as(ann)('POST', `meet/requests/${id}/end`);
    fireEvent.click(screen.getByRole('button', { name: 'Yes, let us meet' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Yes, let us meet' })).toBeNull());
    view.unmount();

    const other = await meet();
    showAs(bo, other.id);
    await screen.findByRole('button', { name: 'Yes, let us meet' });
    const gone = { status: 404, body: { error: 'There is no such meet request.', code: 'meet_not_found' }, times: 1 };
    await backend.canned({ method: 'POST', path: `/api/mobile/meet/requests/${other.id}/accept`, ...gone });
    await backend.canned({ method: 'GET', path: `/api/mobile/meet/requests/${other.id}`, ...gone });
    fireEvent.click(screen.getByRole('button', { name: 'Yes, let us meet' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Yes, let us meet' })).toBeNull());
    expect(screen.getAllByText(/There is no such meet request/).length).toBeGreaterThan(0);
  });

  it('shows a meeting of 20 seconds as 1 min, and a failed load in place of the screen', async () => {
    const { id } = await meet('Accepted');
    const record = await as(ann)('GET', `meet/requests/${id}`);
    await backend.canned({ method: 'GET', path: `/api/mobile/meet/requests/${id}`, body: { ...record, status: 'Ended', realLife: { live: false, seconds: 20, sessionId: 's' } } });
    const view = showAs(ann, id);
    await screen.findByText('You met for 1 min');
    view.unmount();
    await backend.canned({ method: 'GET', path: `/api/mobile/meet/requests/${id}`, status: 404, body: { error: 'There is no such meet request.', code: 'meet_not_found' } });
    showAs(ann, id);
    await screen.findByText('There is no such meet request. (meet_not_found)');
  });
});
