import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useParams } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import ConnectionsTabScreen from '../app/(tabs)/connections.tsx';
import ConnectionDetailScreen from '../app/connection/[id]/index.tsx';
import ConnectionHistoryScreen from '../app/connection/[id]/history.tsx';
import TalkPicker from '../app/talk/pick.tsx';
import { ConnectionPicker } from './ConnectionPicker.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { endSessionEra } from '../state/answerGuard.ts';
import { ConnectionsProvider } from './connections.tsx';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { signIn, socialSession } from '../test/testSocialSession.ts';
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
vi.mock('../state/auth.tsx', async () => {
  const { socialSession: session } = await import('../test/testSocialSession.ts');
  return { useAuth: () => ({ status: 'signedIn', playerId: session.current.playerId, token: session.current.token }) };
});
const identity = vi.hoisted(() => ({ current: { identities: [] as Array<{ id: string; name: string }>, offline: false } }));
vi.mock('../state/identity.tsx', async () => {
  const { socialSession: session } = await import('../test/testSocialSession.ts');
  return {
    useIdentity: () => {
      const selectedId = session.current.selectedIdentityId;
      const selected = identity.current.identities.find((i) => i.id === selectedId) ?? null;
      return { ...identity.current, selected };
    },
  };
});
const presence = vi.hoisted(() => ({
  current: { enabledIdentity: null as { id: string } | null, nearby: [] as Array<{ playerId: string; connectionId: string | null }>, enable: async (_id: string) => true },
}));
vi.mock('../presence/presence.tsx', () => ({ usePresence: () => presence.current }));
vi.mock('../codes/barcodes.tsx', () => ({ useBarcodes: () => ({ pending: 0 }) }));
vi.mock('../circles/circles.tsx', () => ({ useCircles: () => ({ items: [] }) }));
vi.mock('../state/push.tsx', () => ({ usePush: () => ({ status: 'unsupported', ask: () => Promise.resolve(false) }) }));

const backend = useTestBackend(target);

function Stub({ name }: { name: string }) {
  const params = useParams();
  return <p>{`${name} ${params.id ?? ''}`}</p>;
}

function show(path: string | string[]) {
  const router = createTestRouter(
    [
      { path: '/connections', Component: ConnectionsTabScreen },
      { path: '/connection/:id', Component: ConnectionDetailScreen },
      { path: '/connection/:id/history', Component: ConnectionHistoryScreen },
      { path: '/meet/:id', element: <Stub name="meet screen" /> },
      { path: '/orvantance/reveal/:id', element: <Stub name="reveal screen" /> },
      { path: '/talk/pick', Component: TalkPicker },
      {
        path: '/circle/pick',
        element: <ConnectionPicker visible title="Add" excludePlayerIds={new Set()} busyPlayerId={null} onPick={() => undefined} onClose={() => undefined} />,
      },
      { path: '/talk/*', element: <Stub name="talk" /> },
    ],
    { initialEntries: Array.isArray(path) ? path : [path], initialIndex: Array.isArray(path) ? path.length - 1 : 0 },
  );
  const tree = () => (
    <I18nProvider>
      <ConnectionsProvider>
        <TestRouterProvider router={router} />
      </ConnectionsProvider>
    </I18nProvider>
  );
  const view = render(tree());
  /** Shows the screens again as the session now stands (a sign-in does not announce itself here). */
  const again = () => view.rerender(tree());
  return { router, view, again };
}

async function member(nickname: string, identities: string[] = [`id-${nickname}`]): Promise<TestPlayer> {
  const player = await backend.createPlayer({ nickname });
  await backend.control(
    'PUT',
    `/players/${player.playerId}/identities`,
    identities.map((id, i) => ({ id, nickname: i === 0 ? nickname : `${nickname} ${i + 1}`, isDefault: i === 0 })),
  );
  return player;
}

/** Signs the member in as their first identity, as the identity store would give it. */
function as(player: TestPlayer, identities: string[] = [`id-${player.nickname}`]) {
  signIn(player, identities[0]);
  identity.current = { identities: identities.map((id, i) => ({ id, name: i === 0 ? player.nickname : `${player.nickname} ${i + 1}` })), offline: false };
}

/** A connection between two members; `initiatedBy` asked, and a block is by `player`. */
async function connect(player: TestPlayer, other: TestPlayer, status = 'Accepted', initiatedBy = player): Promise<string> {
  const { id } = (await backend.control('POST', '/connections', {
    playerId: player.playerId,
    otherPlayerId: other.playerId,
    identity: { id: `id-${player.nickname}`, nickname: player.nickname },
    otherIdentity: { id: `id-${other.nickname}`, nickname: other.nickname },
    status,
    initiatedBy: initiatedBy.playerId,
  })) as { id: string };
  return id;
}

async function api(player: TestPlayer, method: string, path: string, body?: unknown): Promise<Record<string, any>> {
  const res = await fetch(`${backend.origin}/api/mobile/${path}`, {
    method,
    headers: { Authorization: `Bearer ${player.token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  return res.status === 204 ? {} : ((await res.json()) as Record<string, any>);
}

async function calls(method: string, path: string) {
  return (await backend.requests()).filter((c) => c.method === method && c.path === path);
}

const press = (name: string | RegExp) => fireEvent.click(screen.getByRole('button', { name }));
const pressShown = async (name: string | RegExp) => fireEvent.click(await screen.findByRole('button', { name }));

let ann: TestPlayer;
let bo: TestPlayer;

beforeEach(async () => {
  localStorage.clear();
  presence.current = { enabledIdentity: null, nearby: [], enable: async () => true };
  [ann, bo] = await Promise.all([member('Ann'), member('Bo')]);
  as(ann);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('the connections tab', { timeout: 20_000 }, () => {
  it('lists the sections in order and leaves out a block by the other side', async () => {
    const [cy, di, eve] = await Promise.all([member('Cy'), member('Di'), member('Eve')]);
    await connect(ann, bo, 'Pending', bo);
    await connect(ann, cy, 'Pending', ann);
    await connect(ann, di);
    await connect(eve, ann, 'Blocked');
    show('/connections');
    await screen.findByText('Waiting for you');
    const headings = screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
    expect(headings).toEqual(['Waiting for you', 'Sent', 'Connected']);
    expect(screen.queryByText('Eve')).toBeNull();
    expect(within(screen.getByTestId('connections-sent')).getByText(/^Sent on .*\. Waiting for them\.$/)).toBeTruthy();
  });

  it('answers a waiting request once however often it is pressed, and keeps a failure on the error line', async () => {
    const cy = await member('Cy');
    const fromBo = await connect(ann, bo, 'Pending', bo);
    const fromCy = await connect(ann, cy, 'Pending', cy);
    await backend.canned({ method: 'POST', path: `/api/mobile/connections/${fromCy}/remove`, status: 503, body: { error: 'Down for a moment', code: 'maintenance' }, times: 1 });
    show('/connections');
    const boRow = (await screen.findByText('Bo')).closest('[data-testid="connection-row"]') as HTMLElement;
    const accept = within(boRow).getByRole('button', { name: 'Accept' });
    fireEvent.click(accept);
    fireEvent.click(accept);
    await waitFor(() => expect(within(screen.getByTestId('connections-connected')).getByText('Bo')).toBeTruthy());
    expect(await calls('POST', `/api/mobile/connections/${fromBo}/accept`)).toHaveLength(1);

    const cyRow = screen.getByText('Cy').closest('[data-testid="connection-row"]') as HTMLElement;
    fireEvent.click(within(cyRow).getByRole('button', { name: 'Decline' }));
    expect(await screen.findByTestId('connections-error')).toHaveProperty('textContent', 'Down for a moment');
    expect(within(screen.getByTestId('connections-waiting')).getByText('Cy')).toBeTruthy();
  });
});

describe('a connections list larger than a page', { timeout: 20_000 }, () => {
  it('draws a page of rows at a time however many the backend sends, waiting requests first', async () => {
    const row = (i: number, status: string) => ({
      id: `c-${status}-${i}`,
      status,
      initiatedByMe: false,
      blockedByMe: false,
      otherPlayerId: `p-${status}-${i}`,
      other: { id: `i-${status}-${i}`, nickname: `${status} ${i}` },
      createdUtc: '2026-01-01T00:00:00Z',
      updatedUtc: '2026-01-01T00:00:00Z',
    });
    // A backend that sends all it has in one answer, whatever the page size asked for.
    const items = [...Array.from({ length: 110 }, (_, i) => row(i, 'Accepted')), row(0, 'Pending')];
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', body: { items, nextCursor: null } });
    show('/connections');
    await screen.findByText('Pending 0');
    const drawn = () => screen.getAllByTestId('connection-row').length;
    expect(drawn()).toBe(50);
    const asked = (await calls('GET', '/api/mobile/connections')).length;
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(100));
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(111));
    expect(showMoreButton()).toBeNull();
    expect((await calls('GET', '/api/mobile/connections')).length).toBe(asked);
  });
});

describe('the connection detail', { timeout: 20_000 }, () => {
  it('records a meeting at a shared circle, and the other side confirms it', async () => {
    const id = await connect(ann, bo);
    await backend.control('PUT', `/connections/${id}/circles`, [{ id: 'circle-1', name: 'Book club' }]);
    const first = show(`/connection/${id}`);
    await pressShown('We met in real life');
    fireEvent.click(screen.getByRole('radio', { name: 'Book club' }));
    expect(screen.getByRole('radio', { name: 'Just us' }).getAttribute('aria-checked')).toBe('false');
    const record = screen.getByRole('button', { name: 'Record it' });
    fireEvent.click(record);
    fireEvent.click(record);
    await waitFor(() => expect(screen.queryByTestId('encounter-recorder')).toBeNull());
    const meeting = await screen.findByTestId('meeting');
    expect(meeting.textContent).toContain('In real life · Book club');
    expect(meeting.textContent).toContain('waiting for them');
    expect(screen.queryByTestId('encounter-prompt')).toBeNull();
    const posted = await calls('POST', '/api/mobile/encounters');
    expect(posted.map((c) => c.body)).toEqual([{ connectionId: id, type: 'RealWorld', circleId: 'circle-1' }]);
    first.view.unmount();

    as(bo);
    show(`/connection/${id}`);
    const prompt = await screen.findByTestId('encounter-prompt');
    expect(prompt.textContent).toContain('Did you meet Ann?');
    expect(prompt.textContent).toMatch(/On .* at Book club · answer by /);
    fireEvent.click(within(prompt).getByRole('button', { name: 'Yes, we met' }));
    await waitFor(() => expect(screen.queryByTestId('encounter-prompt')).toBeNull());
    expect((await screen.findByTestId('meeting')).textContent).toContain('confirmed by both');
    expect((await screen.findByTestId('connection-trust')).textContent).toBe('Met once in real life in 1 circle');
  });

  it('keeps the recorder open with the failure under it', async () => {
    const id = await connect(ann, bo);
    await backend.canned({ method: 'POST', path: '/api/mobile/encounters', status: 409, body: { error: 'Only connected members meet.', code: 'not_connected' }, times: 1 });
    show(`/connection/${id}`);
    await pressShown('We met in real life');
    press('Record it');
    expect((await screen.findByTestId('record-error')).textContent).toBe('Only connected members meet. (not_connected)');
    expect(screen.getByTestId('encounter-recorder')).toBeTruthy();
    press('Cancel');
    expect(screen.queryByTestId('encounter-recorder')).toBeNull();
    expect(screen.getByRole('button', { name: 'We met in real life' })).toBeTruthy();
  });

  it('offers to meet someone nearby instead of recording, and opens the meet screen with the answer', async () => {
    const id = await connect(ann, bo);
    presence.current = { ...presence.current, nearby: [{ playerId: bo.playerId, connectionId: id }] };
    show(`/connection/${id}`);
    await screen.findByRole('button', { name: 'Request to meet' });
    expect(screen.queryByRole('button', { name: 'We met in real life' })).toBeNull();
    press('Request to meet');
    const opened = await screen.findByText(/^meet screen /);
    const [asked] = await calls('POST', '/api/mobile/meet/requests');
    expect(asked?.body).toEqual({ connectionId: id });
    expect(opened.textContent).not.toBe('meet screen ');
  });

  it('shows an open meet request the other side asked for', async () => {
    const id = await connect(ann, bo);
    const meet = await api(bo, 'POST', 'meet/requests', { connectionId: id });
    show(`/connection/${id}`);
    await pressShown('Bo wants to meet');
    expect(await screen.findByText(`meet screen ${meet.id as string}`)).toBeTruthy();
  });

  it.each([
    ['declining a request to this member', 'Pending', 'Decline', () => bo],
    ['withdrawing a sent request', 'Pending', 'Withdraw', () => ann],
    ['lifting a block', 'Blocked', 'Unblock', () => ann],
  ])('%s removes the connection and goes back', async (_case, status, button, initiator) => {
    const id = await connect(ann, bo, status, initiator());
    show(['/connections', `/connection/${id}`]);
    await pressShown(button);
    await screen.findByRole('heading', { name: 'Connections' });
    expect((await api(ann, 'GET', 'connections')).items).toEqual([]);
  });

  it('compares: waits for the other side, then opens why', async () => {
    const id = await connect(ann, bo);
    show(`/connection/${id}`);
    await pressShown('See how you orvantate');
    await screen.findByText('Waiting.');
    await api(bo, 'POST', `connections/${id}/compare`);
    press('Check again');
    expect(await screen.findByText(`reveal screen compare-${id}`)).toBeTruthy();
    // What the reveal screen then fetches is there for both.
    expect(await api(ann, 'GET', `orvantance/compare-${id}`)).toMatchObject({ revealed: true, connectionId: id });
  });

  it('fetches the connection again when an action is refused, so a block by the other side leaves nothing to talk or meet about', async () => {
    const id = await connect(ann, bo);
    show(`/connection/${id}`);
    await screen.findByRole('button', { name: 'Video' });
    // The list and the record were both fetched before the block: only the refusal tells of it.
    await waitFor(async () => expect((await calls('GET', '/api/mobile/connections')).length * (await calls('GET', `/api/mobile/connections/${id}`)).length).toBeGreaterThan(0));
    await api(bo, 'POST', `connections/${id}/block`);
    await pressShown('See how you orvantate');
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Video' })).toBeNull());
    // The refusal still reads, though its button went with the connection.
    expect((await screen.findByTestId('connection-action-error')).textContent).toBe('Only connected members compare. (not_connected)');
    for (const name of ['Chat', 'Voice', 'We met', 'See how you orvantate']) expect(screen.queryByRole('button', { name })).toBeNull();
    // The list holds the block too, so coming back to the screen shows it as well.
    expect(screen.getByTestId('connection-status').textContent).toBe('');
  });

  it('drops the answer for the connection it left and for a member who logged out', async () => {
    const cy = await member('Cy');
    const withBo = await connect(ann, bo);
    const withCy = await connect(ann, cy);
    // Neither in the list: the fetched record is all the screen has.
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 200, body: { items: [], nextCursor: null } });
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${withBo}`, status: 200, delay: 500, body: { ...(await api(ann, 'GET', `connections/${withBo}`)) } });
    const { router } = show(`/connection/${withBo}`);
    await act(() => router.navigate(`/connection/${withCy}`));
    await screen.findByRole('heading', { name: 'Cy' });
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.queryByRole('heading', { name: 'Bo' })).toBeNull();

    await backend.canned({ method: 'POST', path: `/api/mobile/connections/${withCy}/remove`, status: 204, delay: 300, times: 1 });
    press('Remove');
    act(() => endSessionEra());
    await waitFor(async () => expect(await calls('POST', `/api/mobile/connections/${withCy}/remove`)).toHaveLength(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(router.state.location.pathname).toBe(`/connection/${withCy}`);
  });
});

describe('another member on the same device', { timeout: 20_000 }, () => {
  it('keeps nothing of the member before on the detail once another signs in', async () => {
    const cy = await member('Cy');
    const id = await connect(ann, bo);
    const { again } = show(`/connection/${id}`);
    await screen.findByRole('heading', { name: 'Bo' });
    as(cy);
    act(() => again());
    expect((await screen.findByRole('alert')).textContent).toBe('There is no such connection. (connection_not_found)');
    expect(screen.queryByText('Bo')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Remove' })).toBeNull();
  });
});

describe('odd records from the backend', { timeout: 20_000 }, () => {
  it.each([
    ['circles that are not a list', { sharedCircles: { id: 'circle-1' } }, null],
    ['a circle that is not a record', { sharedCircles: [null, 'x', { id: 'circle-1', name: 'Book club' }] }, 'Book club'],
  ])('keeps the tab, the detail and the history on their feet with %s', async (_case, odd, circles) => {
    const id = await connect(ann, bo);
    const real = await api(ann, 'GET', `connections/${id}`);
    const record = { ...real, ...odd, tags: [null, 7, ...(real.tags as unknown[])] };
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 200, body: { items: [record], nextCursor: null } });
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}`, status: 200, body: record });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const tab = show('/connections');
    const row = (await screen.findByText('Bo')).closest('[data-testid="connection-row"]') as HTMLElement;
    expect(circles === null ? true : row.textContent?.includes(circles)).toBe(true);
    tab.view.unmount();

    const detail = show(`/connection/${id}`);
    await screen.findByRole('heading', { name: 'Bo' });
    await pressShown('We met in real life');
    expect(screen.getAllByRole('radio').map((chip) => chip.textContent)).toEqual(['Just us', ...(circles ? [circles] : [])]);
    detail.view.unmount();

    show(`/connection/${id}/history`);
    expect((await screen.findByTestId('history-event')).firstChild?.textContent).toBe('Bo met Ann');
  });
});

describe('odd fields of a connection from the backend', { timeout: 20_000 }, () => {
  const CRASH = 'This screen could not be shown. Reloading the page usually helps.';
  it.each([
    ['a name and a picture that are records', { other: { id: 'id-Bo', nickname: { first: 'Bo' }, imageUrl: { url: 'x' } } }],
    ['a name and a picture that are numbers', { other: { id: 'id-Bo', nickname: 42, imageUrl: 7 } }],
    [
      'times, flags and counts of other types',
      { other: null, createdUtc: null, updatedUtc: { at: 1 }, initiatedByMe: 'yes', encounters: { pendingForMe: 'two', confirmedRealWorld: {} }, sharing: { location: {} } },
    ],
  ])('shows the row and the detail with %s as a member without a name', async (_case, odd) => {
    const id = await connect(ann, bo);
    const real = await api(ann, 'GET', `connections/${id}`);
    const record = { ...real, ...odd };
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 200, body: { items: [record], nextCursor: null } });
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}`, status: 200, body: record });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const pictures = () => [...document.querySelectorAll('img')].map((img) => img.getAttribute('src'));

    const tab = show('/connections');
    const row = await screen.findByTestId('connection-row');
    expect(within(row).getByText('Member')).toBeTruthy();
    expect(row.textContent).not.toMatch(/\[object|undefined|NaN|null|42/);
    expect(pictures()).toEqual([]);
    fireEvent.click(within(row).getAllByRole('button')[0] as HTMLElement);
    await screen.findByRole('heading', { name: 'Member' });
    expect(tab.router.state.location.pathname).toBe(`/connection/${id}`);
    await waitFor(async () => expect((await calls('GET', `/api/mobile/connections/${id}`)).length).toBeGreaterThan(0));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.queryByText(CRASH)).toBeNull();
    expect(screen.getByRole('heading', { name: 'Member' })).toBeTruthy();
    expect(document.body.textContent).not.toMatch(/\[object|undefined|NaN|42/);
    expect(pictures()).toEqual([]);
  });
});

describe('connection names in the pickers', { timeout: 20_000 }, () => {
  it.each([
    ['talk picker', '/talk/pick?mode=Text'],
    ['circle member picker', '/circle/pick'],
  ])('isolates a name with direction overrides and shows one without a name as a member in the %s', async (_label, path) => {
    const id = await connect(ann, bo);
    const real = await api(ann, 'GET', `connections/${id}`);
    const named = (key: string, nickname: string) => ({ ...real, id: key, other: { id: `id-${key}`, nickname } });
    const items = [named('c1', 'Ann\u202Egnp.exe\u202C'), named('c2', '')];
    await backend.canned({ method: 'GET', path: '/api/mobile/connections', status: 200, body: { items, nextCursor: null } });
    show(path);
    await waitFor(() => expect(document.querySelectorAll('[data-testid="avatar-initials"]')).toHaveLength(2));
    const names = [...document.querySelectorAll('button bdi')].map((el) => el.textContent);
    expect(names).toEqual(['Anngnp.exe', 'Member']);
  });
});

describe('odd encounters from the backend', { timeout: 20_000 }, () => {
  it('shows meetings whose circle, time, place and kind come as other types', async () => {
    const id = await connect(ann, bo);
    const odd = (n: number, fields: Record<string, unknown>) => ({
      id: `e${n}`,
      type: 'RealWorld',
      status: 'Confirmed',
      occurredUtc: '2026-01-02T10:00:00Z',
      createdUtc: '2026-01-02T10:00:00Z',
      myConfirmedUtc: '2026-01-02T10:00:00Z',
      theirConfirmedUtc: '2026-01-02T10:00:00Z',
      ...fields,
    });
    const items = [
      odd(1, { circleName: { name: 'Book club' }, togetherSeconds: 'long', place: 'somewhere' }),
      odd(2, { type: 7, status: { s: 1 }, circleName: 12, place: { precision: null } }),
      odd(3, { status: 'Pending', myConfirmedUtc: 5, occurredUtc: null }),
    ];
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}/encounters`, body: { items, nextCursor: null, trust: 'high' } });
    show(`/connection/${id}`);
    await screen.findByRole('heading', { name: 'Bo' });
    await waitFor(async () => expect((await backend.requests()).some((r) => r.path.endsWith('/encounters'))).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(screen.queryByText('This screen could not be shown. Reloading the page usually helps.')).toBeNull();
    expect(document.body.textContent).not.toMatch(/\[object|undefined|NaN/);
  });
});

describe('blocking and reporting', { timeout: 20_000 }, () => {
  it('blocks, files the report and quotes its reference; the member moves to the blocked list', async () => {
    const id = await connect(ann, bo);
    show(['/connections', `/connection/${id}`]);
    await pressShown('Block');
    expect(screen.getByText('Block Bo?')).toBeTruthy();
    press('Block and report');
    await screen.findByText('Report Bo');
    const send = screen.getByRole('button', { name: 'Send report' }) as HTMLButtonElement;
    expect(isInactive(send)).toBe(true);
    fireEvent.click(screen.getByRole('radio', { name: 'Harassment or bullying' }));
    fireEvent.change(screen.getByLabelText('Anything else we should know (optional)'), { target: { value: '  Kept writing at night  ' } });
    fireEvent.click(screen.getByRole('checkbox'));
    press('Send report');
    await screen.findByText('Thank you');
    const [report] = (await backend.control('GET', '/reports')) as Array<{ id: string; body: Record<string, unknown> }>;
    expect(report?.body).toMatchObject({
      connectionId: id,
      reporterIdentityId: 'id-Ann',
      reason: 'Harassment',
      details: 'Kept writing at night',
      potentiallyCriminal: true,
      blocked: true,
      context: 'connection',
    });
    expect(screen.getByText(`Your report has been received and will be reviewed. Reference: ${report!.id.slice(0, 8).toUpperCase()}.`)).toBeTruthy();
    press('Done');
    expect(screen.queryByText('Thank you')).toBeNull();
    expect(screen.getByTestId('connection-status').textContent).toBe('Blocked by you');
    expect((await api(bo, 'GET', 'connections')).items.map((c: { status: string }) => c.status)).toEqual(['Blocked']);
    press('Unblock');
    await screen.findByRole('heading', { name: 'Connections' });
  });

  it('asks about no meeting once the connection is blocked, on either side', async () => {
    const id = await connect(ann, bo);
    await api(bo, 'POST', 'encounters', { connectionId: id, type: 'RealWorld' });
    await api(ann, 'POST', `connections/${id}/block`);
    const blocker = show(`/connection/${id}`);
    // The meeting stays on record for the blocker, but is nothing to answer any more.
    expect((await screen.findByTestId('meeting')).textContent).toContain('waiting for you');
    expect(screen.queryByTestId('encounter-prompt')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Yes, we met' })).toBeNull();
    blocker.view.unmount();

    as(bo);
    show(`/connection/${id}`);
    await screen.findByRole('heading', { name: 'Ann' });
    await waitFor(async () => expect((await calls('GET', `/api/mobile/connections/${id}/encounters`)).length).toBeGreaterThan(1));
    expect(screen.queryByTestId('meeting')).toBeNull();
    expect(screen.queryByTestId('encounter-prompt')).toBeNull();
    expect(screen.getByTestId('connection-status').textContent).toBe('');
  });

  it('blocks once however often it is pressed, and shows a failure with its code', async () => {
    const id = await connect(ann, bo);
    await backend.canned({ method: 'POST', path: `/api/mobile/connections/${id}/block`, status: 500, delay: 200, body: { error: 'Try later', code: 'busy' }, times: 1 });
    show(`/connection/${id}`);
    await pressShown('Block');
    const dialog = screen.getByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Block' }));
    fireEvent.click(within(dialog).getByRole('button', { name: 'Block and report' }));
    expect((await within(dialog).findByTestId('block-error')).textContent).toBe('Try later (busy)');
    expect(await calls('POST', `/api/mobile/connections/${id}/block`)).toHaveLength(1);
    expect(screen.queryByText('Report Bo')).toBeNull();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    press('Block');
    expect(within(screen.getByRole('dialog')).queryByTestId('block-error')).toBeNull();
  });
  it('keeps the report sheet open through Escape while the report is on its way, so its reference is seen', async () => {
    const id = await connect(ann, bo);
    show(`/connection/${id}`);
    await pressShown('Block');
    press('Block and report');
    await screen.findByText('Report Bo');
    await backend.canned({ method: 'POST', path: '/api/mobile/reports', status: 200, delay: 300, body: { id: 'abcdef123456', createdUtc: '2026-01-01T00:00:00Z' }, times: 1 });
    fireEvent.click(screen.getByRole('radio', { name: 'Harassment or bullying' }));
    press('Send report');
    fireEvent.keyUp(window, { key: 'Escape' });
    expect(await screen.findByText('Your report has been received and will be reviewed. Reference: ABCDEF12.')).toBeTruthy();
  });
});

describe('location sharing with a connection', { timeout: 20_000 }, () => {
  it.each([
    ['one identity', ['id-Ann'], false],
    ['two identities', ['id-Ann', 'id-Ann-2'], true],
  ])('with %s', async (_case, identities, switchShown) => {
    ann = await member('Ann', identities);
    as(ann, identities);
    const enabled: string[] = [];
    presence.current = { ...presence.current, enable: async (identityId) => (enabled.push(identityId), true) };
    const id = await connect(ann, bo);
    show(`/connection/${id}`);
    const row = await screen.findByTestId('connection-sharing');
    fireEvent.click(within(row).getByRole('button', { expanded: false }));
    fireEvent.click(within(row).getByRole('radio', { name: 'Rough area' }));
    await waitFor(() => expect(within(row).getByRole('button', { expanded: false }).textContent).toContain('Rough area'));
    expect(enabled).toEqual(['id-Ann']);
    expect(within(row).queryByText('Whichever identity I am using') !== null).toBe(switchShown);
    const [saved] = await calls('POST', `/api/mobile/connections/${id}/sharing`);
    expect(saved?.body).toEqual({ identityId: 'id-Ann', location: 'Approximate', locationAnyIdentity: false });
    fireEvent.click(within(row).getByRole('button', { expanded: false }));
    fireEvent.click(within(row).getByRole('radio', { name: 'Off' }));
    await waitFor(() => expect(within(row).getByRole('button', { expanded: false }).textContent).toContain('Off'));
    expect(within(row).queryByText('Whichever identity I am using')).toBeNull();
  });

  it('fetches the connection again when a change is refused, so one the other side removed shows as gone', async () => {
    const id = await connect(ann, bo);
    show(`/connection/${id}`);
    const row = await screen.findByTestId('connection-sharing');
    await api(bo, 'POST', `connections/${id}/remove`);
    fireEvent.click(within(row).getByRole('button', { expanded: false }));
    fireEvent.click(within(row).getByRole('radio', { name: 'Rough area' }));
    // The copy fetched before stands for nothing: the screen says the connection is gone.
    await waitFor(() => expect(screen.queryByTestId('connection-sharing')).toBeNull());
    expect(screen.getByText('There is no such connection. (connection_not_found)')).toBeTruthy();
    for (const name of ['Chat', 'Voice', 'Video']) expect(screen.queryByRole('button', { name })).toBeNull();
  });
});

describe('the identity history', { timeout: 20_000 }, () => {
  it('pairs who met whom, newest first, and shows a failed load in place of the list', async () => {
    const id = await connect(ann, bo);
    await backend.control('PUT', `/connections/${id}/tags`, [
      { connectionEventId: 'e1', playerId: ann.playerId, identityId: 'id-Ann', taggedAt: '2026-01-02T10:00:00Z' },
      { connectionEventId: 'e1', playerId: bo.playerId, identityId: 'id-Bo', identityName: 'Bo', taggedAt: '2026-01-02T10:00:00Z' },
      { connectionEventId: 'e2', playerId: ann.playerId, identityId: 'gone-1', taggedAt: '2026-03-02T10:00:00Z' },
      { connectionEventId: 'e2', playerId: bo.playerId, identityId: null, taggedAt: '2026-03-02T10:00:00Z' },
    ]);
    const first = show(`/connection/${id}/history`);
    await screen.findAllByTestId('history-event');
    expect(screen.getAllByTestId('history-event').map((e) => e.firstChild?.textContent)).toEqual([
      'an identity they have since deleted met an identity you have since deleted',
      'Bo met Ann',
    ]);
    first.view.unmount();

    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}`, status: 404, body: { error: 'There is no such connection.', code: 'connection_not_found' } });
    show(`/connection/${id}/history`);
    expect((await screen.findByRole('alert')).textContent).toBe('There is no such connection. (connection_not_found)');
    expect(socialSession.current.playerId).toBe(ann.playerId);
  });

  it.each([
    ['null', { tags: null }],
    ['absent', {}],
  ])('says there is nothing on record when the tags are %s, instead of waiting for ever', async (_case, tags) => {
    const id = await connect(ann, bo);
    const { tags: _tags, ...real } = await api(ann, 'GET', `connections/${id}`);
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}`, status: 200, body: { ...real, ...tags } });
    show(`/connection/${id}/history`);
    expect(await screen.findByText('Nothing is on record for this connection yet.')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryByTestId('history-event')).toBeNull();
  });

  it('reads each tag field by field: a name or time of another type counts as none, a tag of no step is left out', async () => {
    const id = await connect(ann, bo);
    const { tags: _tags, ...real } = await api(ann, 'GET', `connections/${id}`);
    const tags = [
      { connectionEventId: 'e1', playerId: ann.playerId, identityId: 'id-Ann', identityName: { text: 'Ann' }, taggedAt: 7 },
      { connectionEventId: 'e1', playerId: bo.playerId, identityId: 'id-Bo', identityName: ['Bo'], taggedAt: '2026-01-02T10:00:00Z' },
      { connectionEventId: { id: 'e2' }, playerId: bo.playerId, identityId: 'id-Bo', identityName: 'Bo', taggedAt: '2026-03-02T10:00:00Z' },
    ];
    await backend.canned({ method: 'GET', path: `/api/mobile/connections/${id}`, status: 200, body: { ...real, tags } });
    show(`/connection/${id}/history`);
    const [only, ...more] = await screen.findAllByTestId('history-event');
    expect(more).toEqual([]);
    expect(only?.firstChild?.textContent).toBe('an identity they have since deleted met Ann');
    expect(screen.queryByText(/object|Invalid/)).toBeNull();
  });
});
