import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/index.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { signIn } from '../test/testSocialSession.ts';
import { installFakeStorage } from '../test/testStorage.ts';
import { MatchScreen } from './MatchScreen.tsx';
import { OpenMatchList } from './OpenMatchList.tsx';
import { RevealScreen } from './RevealScreen.tsx';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

vi.setConfig({ testTimeout: 30_000 });

interface Member {
  player: TestPlayer;
  identityIds: string[];
}

async function member(nickname: string, identities: string[] = [nickname]): Promise<Member> {
  const player = await backend.createPlayer({ nickname });
  const made = (await backend.control(
    'PUT',
    `/players/${player.playerId}/identities`,
    identities.map((name, i) => ({ nickname: name, isDefault: i === 0 })),
  )) as Array<{ id: string }>;
  return { player, identityIds: made.map((i) => i.id) };
}

let ann: Member;
let bo: Member;
beforeEach(async () => {
  installFakeStorage();
  ann = await member('Ann', ['Ann', 'Annie', 'A. at work']);
  bo = await member('Bo');
});
afterEach(() => {
  signIn(null);
  vi.unstubAllGlobals();
});

async function openMatch(init: Record<string, unknown> = {}): Promise<string> {
  const body = { playerIds: [ann.player.playerId, bo.player.playerId], strength: 96, contextKind: 'Circle', contextName: 'Choir', ...init };
  return ((await backend.control('POST', '/orvantance/matches', body)) as { id: string }).id;
}

function showAt(path: string, as: Member) {
  signIn(as.player, as.identityIds[0]);
  const router = createTestRouter(
    [
      { path: '/orvantance/open', Component: OpenMatchList },
      { path: '/orvantance/open/:id', Component: MatchScreen },
      { path: '/orvantance/reveal/:id', Component: RevealScreen },
      { path: '*', Component: () => <p>elsewhere</p> },
    ],
    { initialEntries: [path] },
  );
  const view = render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
  return { router, view };
}

const answers = async () => (await backend.requests()).filter((r) => r.method === 'POST' && r.path.endsWith('/answer')).map((r) => r.body);

describe('a match between two members', () => {
  it('answers as a picked identity and as the only one, then reveals to both alike', async () => {
    const guitar = ((await backend.control('POST', '/terms', { kind: 'Skill', names: [{ name: 'Guitar', locale: 'en' }] })) as { id: string }).id;
    const id = await openMatch({
      engines: [
        { key: 'Skills', direction: 'theirs', facet: 'Work' },
        { key: 'Astrology', direction: null, facet: null },
      ],
      reveal: [
        { engine: 'Skills', facet: 'Work', direction: 'high', items: [{ kind: 'term', args: { termId: guitar, name: 'guitar?', lowDirection: 'Offer', highDirection: 'Need' } }] },
        { Engine: 'Astrology', Items: [{ Kind: 'elementDominant', Args: { element: 'Fire', count: 5, elementTrait: 'drive' } }] },
        { engine: 'Separation', items: [] },
      ],
    });

    const first = showAt(`/orvantance/open/${id}`, ann);
    expect(await screen.findByRole('heading', { name: 'Bo' })).toBeTruthy();
    expect(screen.getByText('Orvantance: Perfect')).toBeTruthy();
    expect(screen.getByText('Skills · they need what you offer · Work')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Annie' }));
    fireEvent.click(screen.getByRole('button', { name: 'A. at work' }));
    fireEvent.click(screen.getByRole('button', { name: 'All my identities' }));
    fireEvent.click(screen.getByRole('button', { name: 'Annie' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    expect(await screen.findByText('You said yes. Nothing happens unless Bo does too.')).toBeTruthy();
    first.view.unmount();

    const second = showAt(`/orvantance/open/${id}`, bo);
    expect(await screen.findByRole('heading', { name: 'Annie' })).toBeTruthy();
    expect(screen.queryByText('Answer as')).toBeNull();
    expect(screen.getByText('Skills · you need what they offer · Work')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    expect(await screen.findByText('You are connected.')).toBeTruthy();
    expect(await answers()).toEqual([
      { yes: true, identityIds: [ann.identityIds[1]], allIdentities: false },
      { yes: true, identityIds: [], allIdentities: false },
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'See why you orvantate' }));
    expect(await screen.findByText('Waiting for Annie.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'See why you orvantate' })).toBeNull();
    second.view.unmount();

    const third = showAt(`/orvantance/open/${id}`, ann);
    fireEvent.click(await screen.findByRole('button', { name: 'See why you orvantate' }));
    await waitFor(async () => expect((await backend.requests()).filter((r) => r.path.endsWith('/reveal'))).toHaveLength(2));
    await waitFor(() => expect(screen.getByRole('button', { name: 'See why you orvantate' }).getAttribute('aria-busy')).toBe('false'));
    // Both have asked now: the button opens the reveal.
    fireEvent.click(await screen.findByRole('button', { name: 'See why you orvantate' }));
    await waitFor(() => expect(third.router.state.location.pathname).toBe(`/orvantance/reveal/${id}`));
    expect(await screen.findByText('Guitar · Offer')).toBeTruthy();
    expect(screen.getByText(/dominant: 5 placements/)).toBeTruthy();
    expect(screen.getByText('Nothing to show for this one.')).toBeTruthy();
    third.view.unmount();

    // The other side sees the same reveal, with its own direction of the shared term.
    showAt(`/orvantance/reveal/${id}`, bo);
    expect(await screen.findByText('Guitar · Need')).toBeTruthy();
  });

  it('keeps the match and the picks after a failed answer, and shows the error under the buttons', async () => {
    const id = await openMatch();
    await backend.canned({ method: 'POST', path: `/api/mobile/orvantance/${id}/answer`, status: 503, body: { error: 'Try later.', code: 'busy' }, times: 1 });
    showAt(`/orvantance/open/${id}`, ann);
    fireEvent.click(await screen.findByRole('button', { name: 'All my identities' }));
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    expect(await screen.findByText('Try later. (busy)')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'All my identities' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    expect(await screen.findByText(/You said yes/)).toBeTruthy();
    expect((await answers()).at(-1)).toEqual({ yes: true, identityIds: [], allIdentities: true });
  });

  it('says a declined match is no longer open', async () => {
    const id = await openMatch();
    showAt(`/orvantance/open/${id}`, bo);
    fireEvent.click(await screen.findByRole('button', { name: 'No' }));
    expect(await screen.findByText('This orvantance is no longer open.')).toBeTruthy();
  });

  it('fetches the match again when an answer is refused, so a match the other side declined meanwhile no longer asks', async () => {
    const id = await openMatch();
    showAt(`/orvantance/open/${id}`, ann);
    fireEvent.click(await screen.findByRole('button', { name: 'All my identities' }));
    const declined = await fetch(`${backend.origin}/api/mobile/orvantance/${id}/answer`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${bo.player.token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ yes: false }),
    });
    expect(declined.ok).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Yes, connect' })).toBeNull());
    expect(screen.getAllByText('This orvantance is no longer open.').length).toBeGreaterThan(0);
  });

  it('says a match is gone when an answer is refused and its fetch finds it no more', async () => {
    const id = await openMatch();
    showAt(`/orvantance/open/${id}`, ann);
    fireEvent.click(await screen.findByRole('button', { name: 'All my identities' }));
    const gone = { status: 404, body: { error: 'There is no such orvantance.', code: 'match_not_found' }, times: 1 };
    await backend.canned({ method: 'POST', path: `/api/mobile/orvantance/${id}/answer`, ...gone });
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, ...gone });
    fireEvent.click(screen.getByRole('button', { name: 'Yes, connect' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Yes, connect' })).toBeNull());
    expect(screen.getAllByText(/There is no such orvantance/).length).toBeGreaterThan(0);
  });

  it('shows a match whose engines, people, context and reveal come with the wrong types', async () => {
    const id = await openMatch();
    const odd = {
      id,
      state: 'Open',
      otherPlayerId: bo.player.playerId,
      other: 'Bo',
      strength: 'high',
      contextKind: 'Circle',
      contextName: { name: 'Choir' },
      engines: [null, 7, { key: 'Skills', direction: 'mine' }],
      myIdentities: 'all of them',
      revealed: false,
      revealedByMe: false,
      reveal: null,
    };
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, body: odd, times: 1 });
    const first = showAt(`/orvantance/open/${id}`, ann);
    expect(await screen.findByRole('button', { name: 'Yes, connect' })).toBeTruthy();
    expect(screen.getByText('Skills · you need what they offer')).toBeTruthy();
    first.view.unmount();

    // Connected, with a connection id and reveal flags that are no text and no booleans.
    const connected = { ...odd, state: 'Connected', contextKind: 'NearbyInCircle', connectionId: { id: 'c-1' }, revealed: 'yes', revealedByMe: 1 };
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, body: connected, times: 1 });
    showAt(`/orvantance/open/${id}`, ann);
    expect(await screen.findByText('You are connected.')).toBeTruthy();
    expect(screen.getByText('nearby')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Open the connection' })).toBeNull();
    expect(screen.getByRole('button', { name: 'See why you orvantate' }).getAttribute('aria-busy')).toBe('false');
  });

  it('leaves out of the history entries that are no match record', async () => {
    const id = await openMatch();
    const base = { id, state: 'Open', otherPlayerId: bo.player.playerId, strength: 96, contextKind: 'Circle', contextName: 'Choir', revealed: false, revealedByMe: false };
    const earlier = { id: 'm-earlier', state: 'Closed', strength: 40, contextKind: 'Circle', contextName: 'Band', computedUtc: '2026-03-04T10:00:00Z', revealed: false };
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, body: { ...base, history: ['m-old', null, 7, [earlier], earlier] }, times: 1 });
    const { router } = showAt(`/orvantance/reveal/${id}`, ann);
    const earlierSection = (await screen.findByText('Earlier')).parentElement as HTMLElement;
    const rows = within(earlierSection).getAllByRole('button');
    expect(rows).toHaveLength(1);
    fireEvent.click(rows[0] as HTMLElement);
    await waitFor(() => expect(router.state.location.pathname).toBe('/orvantance/open/m-earlier'));
  });

  it('leaves out of the history an earlier match between two other members', async () => {
    const cy = await member('Cy');
    const theirs = ((await backend.control('POST', '/orvantance/matches', { playerIds: [bo.player.playerId, cy.player.playerId], contextName: 'Theirs' })) as { id: string }).id;
    const earlier = await openMatch({ contextName: 'Band', computedUtc: '2026-03-04T10:00:00Z' });
    const id = await openMatch({ history: [theirs, earlier] });
    showAt(`/orvantance/reveal/${id}`, ann);
    expect(await screen.findByText(/· Band/)).toBeTruthy();
    expect(screen.queryByText(/Theirs/)).toBeNull();
  });

  it('writes a history row without a context name or a readable date with no dangling separator', async () => {
    const id = await openMatch();
    const base = { id, state: 'Open', otherPlayerId: bo.player.playerId, strength: 96, contextKind: 'Circle', contextName: 'Choir', revealed: false, revealedByMe: false };
    const row = (rowId: string, init: Record<string, unknown>) => ({ id: rowId, state: 'Closed', strength: 40, contextKind: 'Circle', revealed: false, ...init });
    const history = [row('m-a', { computedUtc: '2026-03-04T10:00:00Z' }), row('m-b', { contextName: 'Band', computedUtc: 'soon' }), row('m-c', {})];
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, body: { ...base, history }, times: 1 });
    showAt(`/orvantance/reveal/${id}`, ann);
    const earlierSection = (await screen.findByText('Earlier')).parentElement as HTMLElement;
    const rows = within(earlierSection).getAllByRole('button');
    expect(rows.map((r) => r.textContent)).toEqual([expect.stringMatching(/^Mar 4, 2026[^·]+$/), expect.stringMatching(/^\u2068?Band\u2069?[^·]+$/), expect.not.stringContaining('·')]);
  });

  it('keeps the other member\'s name to itself in the reveal\'s line', async () => {
    const id = await openMatch({ contextName: 'جوقة' });
    const shown = { id, state: 'Open', other: { id: 'x', nickname: 'سارة' }, otherPlayerId: 'x', strength: 96, contextKind: 'Circle', contextName: 'جوقة', revealed: false, revealedByMe: false };
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${id}`, body: shown });
    showAt(`/orvantance/reveal/${id}`, ann);
    expect(await screen.findByText(/^\u2068سارة\u2069 · \u2068جوقة\u2069 · \S+$/)).toBeTruthy();
  });

  it('drops a match that answers after the address moved to another one', async () => {
    const slow = await openMatch({ contextName: 'Slow circle' });
    const fast = await openMatch({ contextName: 'Fast circle' });
    const late = { id: slow, state: 'Open', other: { id: 'x', nickname: 'Late' }, otherPlayerId: 'x', strength: 10, contextKind: 'Circle', contextName: 'Slow circle' };
    await backend.canned({ method: 'GET', path: `/api/mobile/orvantance/${slow}`, body: late, delay: 400, times: 1 });
    const { router } = showAt(`/orvantance/open/${slow}`, ann);
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    await act(() => router.navigate(`/orvantance/open/${fast}`));
    expect(await screen.findByText('Fast circle')).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(screen.queryByText('Late')).toBeNull();
    expect(screen.getByText('Fast circle')).toBeTruthy();
  });

  it('lists open matches a page at a time and opens one', async () => {
    const person = (id: string, nickname: string | null) => ({ id, state: 'Open', other: nickname ? { id, nickname } : null, otherPlayerId: `p-${id}`, strength: 60, contextKind: 'Nearby' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m1', null)], nextCursor: 'c1' }, times: 1 });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m2', 'Bo')] }, delay: 200, times: 1 });
    const { router } = showAt('/orvantance/open', ann);
    expect(await screen.findByText('nearby · Solid')).toBeTruthy();
    expect(screen.getByText('Member')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    await waitFor(() => expect(screen.getAllByRole('button').filter((b) => b.textContent?.includes('Bo'))).toHaveLength(1));
    const pages = (await backend.requests()).filter((r) => r.method === 'GET' && r.path === '/api/mobile/orvantance');
    expect(pages.map((r) => r.query)).toEqual([{}, { after: 'c1' }]);
    expect(screen.queryByRole('button', { name: 'Show more' })).toBeNull();
    fireEvent.click(screen.getAllByRole('button').find((b) => b.textContent?.includes('Bo')) as HTMLElement);
    await waitFor(() => expect(router.state.location.pathname).toBe('/orvantance/open/m2'));
  });

  it('shows a match once when a further page brings it again', async () => {
    // Between two pages the list moved on: the next page starts with a match already shown.
    const person = (id: string, nickname: string) => ({ id, state: 'Open', other: { id, nickname }, otherPlayerId: `p-${id}`, strength: 60, contextKind: 'Nearby' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m1', 'Cy')], nextCursor: 'c1' }, times: 1 });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m1', 'Cy'), person('m2', 'Dee')] }, times: 1 });
    const consoleErrors = vi.spyOn(console, 'error');
    showAt('/orvantance/open', ann);
    fireEvent.click(await screen.findByRole('button', { name: 'Show more' }));
    await screen.findByRole('button', { name: /Dee/ });
    const keyWarnings = consoleErrors.mock.calls.filter((call) => String(call[0]).includes('same key'));
    consoleErrors.mockRestore();
    expect(screen.getAllByRole('button', { name: /Cy/ })).toHaveLength(1);
    expect(keyWarnings).toEqual([]);
  });

  it('keeps the pages shown when the member comes back to the list, for that member alone', async () => {
    const person = (id: string, nickname: string) => ({ id, state: 'Open', other: { id, nickname }, otherPlayerId: `p-${id}`, strength: 60, contextKind: 'Nearby' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m1', 'Cy')], nextCursor: 'c1' }, times: 1 });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m2', 'Dee')] }, times: 1 });
    const lists = async () => (await backend.requests()).filter((r) => r.method === 'GET' && r.path === '/api/mobile/orvantance');
    const { router, view } = showAt('/orvantance/open', ann);
    fireEvent.click(await screen.findByRole('button', { name: 'Show more' }));
    fireEvent.click(await screen.findByRole('button', { name: /Dee/ }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/orvantance/open/m2'));
    await act(() => router.navigate(-1));
    expect(screen.getByRole('button', { name: /Cy/ })).toBeTruthy();
    expect(screen.getByRole('button', { name: /Dee/ })).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(await lists()).toHaveLength(2);

    // The desktop's pull to refresh loads the first page again, in place of the list.
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m3', 'Eve')] }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect(await screen.findByRole('button', { name: /Eve/ })).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Cy/ })).toBeNull();
    view.unmount();

    // Another member on the same device gets a list of their own.
    showAt('/orvantance/open', bo);
    expect(await screen.findByText('Nothing open right now.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /Eve/ })).toBeNull();
  });

  it('keeps to the refreshed list when "Show more" is pressed while the refresh is on its way', async () => {
    const person = (id: string, nickname: string) => ({ id, state: 'Open', other: { id, nickname }, otherPlayerId: `p-${id}`, strength: 60, contextKind: 'Nearby' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m1', 'Cy')], nextCursor: 'c1' }, times: 1 });
    showAt('/orvantance/open', ann);
    await screen.findByRole('button', { name: /Cy/ });
    // The refresh answers late; a further page of the old list would answer at once.
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m3', 'Eve')], nextCursor: null }, delay: 400, times: 1 });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [person('m2', 'Dee')], nextCursor: null }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    expect(await screen.findByRole('button', { name: /Eve/ }, { timeout: 5000 })).toBeTruthy();
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(screen.queryByRole('button', { name: /Cy/ })).toBeNull();
    expect(screen.queryByRole('button', { name: /Dee/ })).toBeNull();
  });

  it('says a failed refresh of an empty list under the list', async () => {
    showAt('/orvantance/open', ann);
    await screen.findByText('Nothing open right now.');
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', status: 500, body: { error: 'No list now.' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    expect((await screen.findByRole('alert')).textContent).toBe('No list now.');
    expect(screen.getByText('Nothing open right now.')).toBeTruthy();
  });
});
