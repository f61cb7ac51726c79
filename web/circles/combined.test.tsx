import { act, fireEvent, render, renderHook, screen, waitFor } from '@testing-library/react';
import { useLocation } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import CombinedCirclesScreen from '../app/circle/combined.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { CirclesProvider } from './circles.tsx';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { callAs, circleMember } from '../test/testMembers.ts';
import { signIn } from '../test/testSocialSession.ts';
import { useCombinedMembers } from './useCombinedMembers.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';
import { pressShowMore, showMoreButton } from '../test/showMore.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);
const MEMBERS_PATH = '/api/mobile/circles/combined/members';

async function makeCircle(fields: Record<string, unknown>): Promise<string> {
  return ((await backend.control('POST', '/circles', fields)) as { id: string }).id;
}

let ann: TestPlayer;
let bo: TestPlayer;
let cy: TestPlayer;
let ours: string;
let smiths: string;
let joneses: string;

beforeEach(async () => {
  localStorage.clear();
  [ann, bo, cy] = [await backend.createPlayer({ nickname: 'Ann' }), await backend.createPlayer({ nickname: 'Bo' }), await backend.createPlayer({ nickname: 'Cy' })];
  ours = await makeCircle({ name: 'Ours', type: 'Family', members: [circleMember(ann, 'Owner')] });
  smiths = await makeCircle({ name: 'Smiths', type: 'Family', members: [circleMember(ann), circleMember(bo), circleMember(cy)] });
  joneses = await makeCircle({ name: 'Joneses', type: 'Family', members: [circleMember(ann), circleMember(bo)] });
  await backend.control('PUT', `/players/${ann.playerId}/combined`, [{ key: 'family', type: 'Family', anchorId: ours, circleIds: [smiths, joneses] }]);
  signIn(ann);
});

function Where() {
  const location = useLocation();
  return <p data-testid="where">{location.pathname + location.search}</p>;
}

function showCombined(key: string) {
  const router = createTestRouter(
    [
      { path: '/circle/combined', Component: CombinedCirclesScreen },
      { path: '*', Component: Where },
    ],
    { initialEntries: [`/circle/combined?key=${key}`] },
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

const chatCalls = async () => (await backend.requests()).filter((c) => c.method === 'POST' && c.path.includes('/chat/'));

describe('the combined circles screen', { timeout: 20_000 }, () => {
  it('says so when the group is not combined any more', async () => {
    showCombined('gone');
    expect(await screen.findByText('Not combined any more')).toBeTruthy();
    expect(screen.getByText('These circles are no longer shown together. Find them on the Circles tab.')).toBeTruthy();
  });

  it('titles a group of a kind this client does not know without showing a text key', async () => {
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/circles/combined',
      body: { items: [{ key: 'clan', type: 'Clan', anchor: null, circles: [], circleCount: 2, memberCount: 5 }] },
    });
    showCombined('clan');
    expect(await screen.findByText('Circles seen together')).toBeTruthy();
    expect(screen.getByText('Circles other people run, seen together. Anything you do here goes through one of the real circles.')).toBeTruthy();
    expect(screen.queryByText(/app\.circles/)).toBeNull();
  });

  it('waits for the groups before it says a group is gone', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/circles/combined', delay: 400, times: 1, body: { items: [] } });
    showCombined('family');
    // Opened cold: nothing is known yet, and the circles' own list coming first changes nothing.
    expect(screen.getByRole('progressbar')).toBeTruthy();
    await waitFor(async () => expect((await backend.requests()).some((c) => c.path === '/api/mobile/circles/combined')).toBe(true));
    expect(screen.queryByText('Not combined any more')).toBeNull();
    // The backend's word, when it comes, is what the screen says.
    expect(await screen.findByText('Not combined any more')).toBeTruthy();
  });

  it.each([
    { name: 'the circles', path: '/api/mobile/circles' },
    { name: 'the groups', path: '/api/mobile/circles/combined' },
  ])('shows a failed load of $name with a way to try again, and then the group', async ({ path }) => {
    await backend.canned({ method: 'GET', path, status: 503, times: 1, body: { error: 'Circles are resting', code: 'circles_down' } });
    showCombined('family');
    expect(await screen.findByText('Circles are resting')).toBeTruthy();
    expect(screen.queryByText('Not combined any more')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('All family circles')).toBeTruthy();
  });

  it('chats through the only shared circle at once, and asks which one when there are two', async () => {
    const router = showCombined('family');
    expect(await screen.findByText('All family circles')).toBeTruthy();
    expect(await screen.findByText('in Smiths, Joneses')).toBeTruthy();

    // Bo shares two circles with the group, neither Ann's own: the choice comes first.
    fireEvent.click(screen.getByRole('button', { name: /^Bo/ }));
    expect(await screen.findByText('Reach Bo through which circle?')).toBeTruthy();
    expect(await chatCalls()).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: /^Joneses/ }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/talk/conversation'));
    const params = new URLSearchParams(router.state.location.search);
    expect(params.get('mode')).toBe('Text');
    // The conversation screen opens what the button led to.
    const opened = await callAs(backend, ann, 'POST', 'talk/open', { targetKind: params.get('kind'), targetId: params.get('id'), identityId: 'identity-1', mode: 'Text', language: 'en' });
    expect(opened).toMatchObject({ targetName: 'Bo' });
    expect((await chatCalls()).map((c) => c.path)).toEqual([`/api/mobile/circles/${joneses}/chat/${bo.playerId}`]);

    await act(() => router.navigate('/circle/combined?key=family'));
    fireEvent.click(await screen.findByRole('button', { name: /^Cy/ }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/talk/conversation'));
    expect((await chatCalls()).at(-1)?.path).toBe(`/api/mobile/circles/${smiths}/chat/${cy.playerId}`);
  });

  it('stays where the member went when a chat answers after they left the screen', async () => {
    await backend.canned({ method: 'POST', path: `/api/mobile/circles/${smiths}/chat/${cy.playerId}`, delay: 300, body: { targetKind: 'Connection', targetId: 'late' } });
    const router = showCombined('family');
    fireEvent.click(await screen.findByRole('button', { name: /^Cy/ }));
    await waitFor(async () => expect(await chatCalls()).toHaveLength(1));
    await act(() => router.navigate('/circles'));
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(router.state.location.pathname).toBe('/circles');
  });

  it('runs one chat at a time and shows its failure under that person only', async () => {
    await backend.canned({
      method: 'POST',
      path: `/api/mobile/circles/${smiths}/chat/${cy.playerId}`,
      status: 503,
      delay: 300,
      body: { error: 'Chat is resting', code: 'chat_down' },
    });
    showCombined('family');
    const cyRow = await screen.findByRole('button', { name: /^Cy/ });
    fireEvent.click(cyRow);
    fireEvent.click(cyRow);
    // Every row is disabled while it runs.
    await waitFor(() => expect((screen.getByRole('button', { name: /^Bo/ }) as HTMLButtonElement).disabled).toBe(true));
    expect(await screen.findByText('Chat is resting (chat_down)')).toBeTruthy();
    expect(await chatCalls()).toHaveLength(1);
    expect(screen.getAllByRole('alert')).toHaveLength(1);
  });
});

describe('the people of a combined group', { timeout: 20_000 }, () => {
  it('shows people whose names and circles come as other types', async () => {
    const items = [
      { playerId: 'p1', identity: { id: 1, nickname: { text: 'Odd' } }, joinedUtc: 'later', circles: 'Smiths' },
      { playerId: 'p2', identity: 'Cy', circles: [null, { id: 'c', name: null, own: 'yes' }, { id: 'd', name: 'Joneses', own: true }] },
      { playerId: 'p3', identity: { id: 'i3', nickname: 'Dee' }, circles: { id: 'c' } },
    ];
    await backend.canned({ method: 'GET', path: MEMBERS_PATH, body: { items, nextCursor: null } });
    showCombined('family');
    await screen.findByText('Dee');
    expect(screen.queryByText('This screen could not be shown. Reloading the page usually helps.')).toBeNull();
    expect(document.body.textContent).not.toMatch(/\[object|undefined|null|NaN/);
  });

  it('draws a page of people at a time however many the backend sends', async () => {
    const items = Array.from({ length: 120 }, (_, i) => ({ playerId: `p${i}`, identity: { id: `ip${i}`, nickname: `Person ${i}` }, joinedUtc: '2026-01-01T00:00:00Z', circles: [] }));
    await backend.canned({ method: 'GET', path: MEMBERS_PATH, body: { items, nextCursor: null } });
    showCombined('family');
    await screen.findByText('Person 0');
    const drawn = () => screen.queryAllByText(/^Person \d+$/).length;
    expect(drawn()).toBe(50);
    const asked = (await backend.requests()).filter((c) => c.path === MEMBERS_PATH).length;
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(100));
    pressShowMore();
    await waitFor(() => expect(drawn()).toBe(120));
    expect(showMoreButton()).toBeNull();
    expect((await backend.requests()).filter((c) => c.path === MEMBERS_PATH).length).toBe(asked);
  });

  const late = { playerId: 'late', identity: { id: 'il', nickname: 'Late' }, joinedUtc: '2026-01-01T00:00:00Z', circles: [] };

  it('drops the answer for a list that was replaced', async () => {
    await backend.canned({ method: 'GET', path: MEMBERS_PATH, delay: 400, times: 1, body: { items: [late], nextCursor: null } });
    const { result, rerender } = renderHook(({ anchor }) => useCombinedMembers(ann.token, 'Family', anchor), { initialProps: { anchor: ours as string | null } });
    // The first request is on its way with the slow answer; the anchor changes under it.
    await waitFor(async () => expect((await backend.requests()).some((c) => c.path === MEMBERS_PATH)).toBe(true));
    rerender({ anchor: null });
    await waitFor(() => expect(result.current.items?.map((p) => p.identity?.nickname).sort()).toEqual(['Bo', 'Cy']));
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(result.current.items?.map((p) => p.playerId)).not.toContain('late');
  });

  it('asks for one page at a time and keeps the list when a further page fails, saying why until a page comes', async () => {
    const many = Array.from({ length: 53 }, (_, i) => ({ playerId: `p${i}`, identity: { id: `ip${i}`, nickname: `P${i}` } }));
    const big = await makeCircle({ name: 'Big', type: 'Network', members: [circleMember(ann), ...many] });
    await backend.control('PUT', `/players/${ann.playerId}/combined`, [{ key: 'net', type: 'Network', circleIds: [big] }]);
    const { result } = renderHook(() => useCombinedMembers(ann.token, 'Network', null));
    await waitFor(() => expect(result.current.items).toHaveLength(50));
    expect(result.current.hasMore).toBe(true);

    await backend.canned({ method: 'GET', path: MEMBERS_PATH, status: 500, delay: 200, times: 1, body: { error: 'Busy', code: 'busy' } });
    act(() => {
      result.current.loadMore();
      result.current.loadMore();
    });
    await waitFor(() => expect(result.current.loadingMore).toBe(false));
    expect(result.current.items).toHaveLength(50);
    expect(result.current.error).toBe('Busy (busy)');

    act(() => result.current.loadMore());
    await waitFor(() => expect(result.current.items).toHaveLength(53));
    expect(result.current.hasMore).toBe(false);
    expect(result.current.error).toBeNull();
    const further = (await backend.requests()).filter((c) => c.path === MEMBERS_PATH && c.query.after !== undefined);
    expect(further).toHaveLength(2);
  });
});
