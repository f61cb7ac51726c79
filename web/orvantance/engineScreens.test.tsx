import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import BirthChartScreen from '../app/orvantance/birth-chart.tsx';
import ChartRoute from '../app/orvantance/chart/[engine].tsx';
import ContactsScreen from '../app/orvantance/contacts.tsx';
import ExternalEngineRoute from '../app/orvantance/external.tsx';
import MusicScreen from '../app/orvantance/music.tsx';
import SeparationScreen from '../app/orvantance/separation.tsx';
import { renderRoutes } from '../test/renderRoutes.tsx';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import { clearReadingCache } from './useEngineReading.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
const WAIT = { timeout: 10_000 };

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
  clearReadingCache();
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

function renderAt(path: string) {
  return renderRoutes(
    [
      { path: '/orvantance', Component: () => <p>the matching tab</p> },
      { path: '/orvantance/birth-chart', Component: BirthChartScreen },
      { path: '/orvantance/chart/:engine', Component: ChartRoute },
      { path: '/orvantance/chart', Component: ChartRoute },
      { path: '/orvantance/separation', Component: SeparationScreen },
      { path: '/orvantance/contacts', Component: ContactsScreen },
      { path: '/orvantance/music', Component: MusicScreen },
      { path: '/orvantance/external', Component: ExternalEngineRoute },
      { path: '/account', Component: () => <p>the account page</p> },
    ],
    path,
  );
}

async function member(engines?: Array<Record<string, unknown>>): Promise<TestPlayer & { identityId: string }> {
  const player = await backend.createPlayer({ nickname: 'Rosa' });
  const [identity] = (await backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname: 'Rosa', isDefault: true }])) as Array<{ id: string }>;
  if (engines) await backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: engines.map((e) => ({ group: 'other', ...e })) });
  storeSession(storage, { playerId: player.playerId, token: player.token, nickname: 'Rosa' });
  return { ...player, identityId: identity?.id ?? '' };
}

const readingCalls = async () => (await backend.requests()).filter((r) => r.path.endsWith('/reading')).length;

describe('the chart screen', () => {
  it.each([['/orvantance/chart/Skills'], ['/orvantance/chart/astrology'], ['/orvantance/chart/constructor'], ['/orvantance/chart']])(
    '%s leads to the matching tab',
    async (path) => {
      await member();
      const router = renderAt(path);
      expect(await screen.findByText('the matching tab')).toBeTruthy();
      expect(router.state.location.pathname).toBe('/orvantance');
      expect(await readingCalls()).toBe(0);
    },
  );

  it('shows the summary as caption and the reading in layers, focus groups and dated items', async () => {
    await member([{ key: 'Astrology', group: 'birthChart' }]);
    renderAt('/orvantance/chart/Astrology');
    // The summary lines, one a line.
    await screen.findByText((_, element) => element?.tagName === 'SPAN' && element.textContent === 'Sun in Leo\nMoon in Cancer\nLibra rising', {}, WAIT);
    const layers = await screen.findAllByRole('heading', { level: 2 }, WAIT);
    expect(layers.map((h) => h.textContent)).toEqual(['Today', 'This week', 'This month', 'Coming up', 'Your chart']);
    const today = screen.getByRole('region', { name: 'Today' });
    expect(within(today).getAllByRole('heading', { level: 3 }).map((h) => h.textContent)).toEqual(['Friendship', 'Work', 'The sky today']);
    // The heaviest item of the unfocused group, then the lighter one's plain text.
    expect(within(today).getByText('Transiting Venus trine natal Moon, orb 1.4°.')).toBeTruthy();
    expect(within(today).getByText('The Moon moves through the part of your chart that astrologers link with partnership.')).toBeTruthy();
    expect(screen.getByRole('button', { name: /^Ask about/ })).toBeTruthy();
  });

  it('orders dated items by weight and day, shows their days, and groups an unknown focus with the unfocused', async () => {
    const player = await member([{ key: 'Astrology', group: 'birthChart' }]);
    const year = new Date().getFullYear();
    const item = (kind: string, fields: Record<string, unknown>) => ({ kind, args: { date: fields.date }, ...fields });
    await backend.control('PUT', `/players/${player.playerId}/orvantance/readings/Astrology`, {
      reading: {
        state: 'ready',
        layers: [
          { kind: 'general', items: [{ kind: 'natalMoonPhase', args: { phase: 'moonPhase:fullMoon', phaseTrait: 'moonPhaseTrait:fullMoon' } }] },
          { kind: 'decade', items: [{ kind: 'never' }] },
          {
            kind: 'dates',
            items: [
              item('lighter', { weight: 1, date: `${year}-04-01` }),
              item('mayTwo', { weight: 3, date: `${year}-05-02` }),
              item('aprilThirty', { weight: 3, date: `${year}-04-30`, focus: 'romance' }),
              item('nextYear', { weight: 0.5, date: `${year + 1}-01-09` }),
            ],
          },
        ],
      },
    });
    renderAt('/orvantance/chart/Astrology');
    const layers = await screen.findAllByRole('heading', { level: 2 }, WAIT);
    expect(layers.map((h) => h.textContent)).toEqual(['Coming up', 'Your chart']);
    const dates = screen.getByRole('region', { name: 'Coming up' });
    expect(within(dates).queryAllByRole('heading', { level: 3 })).toEqual([]);
    expect([...dates.querySelectorAll('span')].slice(1).map((s) => s.textContent)).toEqual([
      'Apr 30',
      `April thirty · Apr 30`,
      'May 2',
      'May two · May 2',
      'Apr 1',
      'Lighter · Apr 1',
      `Jan 9, ${year + 1}`,
      `Next year · Jan 9, ${year + 1}`,
    ]);
    expect(screen.getByText('Born under the Full Moon.')).toBeTruthy();
    expect(screen.queryByText(/Never/)).toBeNull();
  });

  it('shows the set-up text and the account link while the birth chart is missing', async () => {
    await member([{ key: 'HumanDesign', group: 'birthChart', isSetUp: false, inputs: ['birthChart'] }]);
    const router = renderAt('/orvantance/chart/HumanDesign');
    expect(await screen.findByText('add your birth time and place', {}, WAIT)).toBeTruthy();
    fireEvent.click(screen.getByRole('link', { name: 'Add your birth time and place in your account' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/account'));
  });

  it.each([
    ['resolving', 'Your birthplace is still being located. Look again in a little while.'],
    ['unavailable', 'A reading needs your time of birth.'],
  ])('says so while the reading is %s, with no caption', async (state, text) => {
    const player = await member([{ key: 'Jyotish', group: 'birthChart' }]);
    await backend.control('PUT', `/players/${player.playerId}/orvantance/readings/Jyotish`, { state });
    renderAt('/orvantance/chart/Jyotish');
    expect(await screen.findByText(text, {}, WAIT)).toBeTruthy();
    expect(screen.queryByText(/lagna/)).toBeNull();
  });

  it.each([
    ['a list', []],
    ['a text', 'ready'],
    ['nothing', null],
  ])('takes a reading answered as %s for a failure, never a ready reading kept for the day', async (_case, body) => {
    await member([{ key: 'FourPillars', group: 'birthChart' }]);
    const path = '/api/mobile/orvantance/engines/FourPillars/reading';
    await backend.canned({ method: 'GET', path, status: 200, body });
    renderAt('/orvantance/chart/FourPillars');
    const retry = await screen.findByRole('link', { name: 'Try again' }, WAIT);
    expect(screen.queryByText('Nothing to say today.')).toBeNull();
    await backend.canned({ method: 'GET', path, status: 200, body: { state: 'ready', summary: { dayMaster: 'stem:yi' }, layers: [] } });
    fireEvent.click(retry);
    expect(await screen.findByText('Nothing to say today.', {}, WAIT)).toBeTruthy();
  });

  it('shows a failure with "Try again", which fetches again', async () => {
    await member([{ key: 'FourPillars', group: 'birthChart' }]);
    const path = '/api/mobile/orvantance/engines/FourPillars/reading';
    await backend.canned({ method: 'GET', path, status: 500, body: { error: 'No stars.' } });
    renderAt('/orvantance/chart/FourPillars');
    expect(await screen.findByText('No stars.', {}, WAIT)).toBeTruthy();
    expect(screen.queryByText('Day master', { exact: false })).toBeNull();
    await backend.canned({ method: 'GET', path, status: 200, body: { state: 'ready', summary: { dayMaster: 'stem:yi' }, layers: [] } });
    const calls = await readingCalls();
    fireEvent.click(screen.getByRole('link', { name: 'Try again' }));
    expect(await screen.findByText('Nothing to say today.', {}, WAIT)).toBeTruthy();
    expect(screen.getByText('Day master Yi (Yin Wood)')).toBeTruthy();
    expect(screen.queryByText('No stars.')).toBeNull();
    expect(await readingCalls()).toBe(calls + 1);
  });
});

describe('the birth-chart list', () => {
  it('lists the birth-chart engines with their facets, and opens one in the same scope', async () => {
    const player = await member([
      { key: 'Skills' },
      { key: 'Astrology', group: 'birthChart', facets: ['Friendship', 'Work'] },
      { key: 'Jyotish', group: 'birthChart', facets: [] },
      { key: 'HumanDesign', group: 'birthChart', isImplemented: false },
    ]);
    const router = renderAt(`/orvantance/birth-chart?scopeKind=Member&scopeId=${player.playerId}`);
    const rows = await screen.findAllByRole('button', { name: /Astrology|Human Design/ }, WAIT);
    expect(rows.map((row) => row.textContent)).toEqual(['Western AstrologyFriendship', 'Indian AstrologyNothing', 'Human DesignNot available yet']);
    expect(screen.getByRole('heading', { name: 'From your birth chart' })).toBeTruthy();
    fireEvent.click(rows[0] as HTMLElement);
    await waitFor(() => expect(router.state.location.pathname).toBe('/orvantance/chart/Astrology'));
    expect(router.state.location.search).toBe(`?scopeKind=Member&scopeId=${player.playerId}`);
  });

  it('asks for the birth data when the scope has no birth-chart engine', async () => {
    await member([{ key: 'Skills' }]);
    renderAt('/orvantance/birth-chart');
    expect(await screen.findByText('add your birth time and place', {}, WAIT)).toBeTruthy();
    expect(screen.getByRole('link', { name: 'Add your birth time and place in your account' })).toBeTruthy();
  });
});

describe('the separation screen', () => {
  it('shows four boxes when the third or fourth step is counted, and the circle counts in a circle scope', async () => {
    const player = await member([{ key: 'Separation' }]);
    const { id: circleId } = (await backend.control('POST', '/circles', {
      name: 'Choir',
      members: [{ playerId: player.playerId, identity: { id: player.identityId, nickname: 'Rosa' } }],
    })) as { id: string };
    const membership = (await (
      await fetch(`${target.origin}/api/mobile/circles/${circleId}`, { headers: { Authorization: `Bearer ${player.token}` } })
    ).json()) as { myMembershipId: string };
    await backend.control('PUT', `/players/${player.playerId}/orvantance/separation`, {
      first: 3,
      second: 12,
      third: null,
      fourth: 7,
      circles: { [membership.myMembershipId]: { first: 1, second: 4 } },
    });
    renderAt(`/orvantance/separation?scopeKind=CircleMembership&scopeId=${membership.myMembershipId}&membershipId=${membership.myMembershipId}`);
    expect(await screen.findByText('1 and 4 of them are in this circle.', {}, WAIT)).toBeTruthy();
    const boxes = document.querySelectorAll('[data-box]');
    expect([...boxes].map((b) => b.textContent)).toEqual(['3one step away', '12two steps away', '0three steps away', '7four steps away']);
    expect(screen.queryByRole('button', { name: 'Circle' })).toBeNull();
    expect(screen.queryByText(/This engine is off here/)).toBeNull();
  });

  it('shows two boxes without the far steps, and says when the engine is off', async () => {
    const player = await member([{ key: 'Separation' }]);
    await backend.control('PUT', '/api/mobile/orvantance/settings', {}).catch(() => undefined);
    await fetch(`${target.origin}/api/mobile/orvantance/settings`, {
      method: 'PUT',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${player.token}` },
      body: JSON.stringify({ scopeKind: 'Member', scopeId: player.playerId, engines: [{ key: 'Separation', state: 'off' }] }),
    });
    renderAt(`/orvantance/separation?scopeKind=Member&scopeId=${player.playerId}`);
    expect(await screen.findByText('This engine is off here, so nothing is matched through these people at this level.', {}, WAIT)).toBeTruthy();
    expect(document.querySelectorAll('[data-box]')).toHaveLength(2);
    expect(screen.queryByText(/of them are in this circle/)).toBeNull();
  });

  it.each([
    ['a failure', 503, { error: 'Counting failed.' }, 'Counting failed.'],
    ['an answer that is a list', 200, [], 'Something went wrong. Please try again.'],
  ])('shows %s in place of the numbers', async (_case, status, body, text) => {
    await member([{ key: 'Separation' }]);
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/separation/stats', status, body });
    renderAt('/orvantance/separation');
    expect(await screen.findByText(text, {}, WAIT)).toBeTruthy();
    expect(document.querySelectorAll('[data-box]')).toHaveLength(0);
  });
});

describe('contacts, music and other engines', () => {
  it.each([
    ['/orvantance/contacts', [{ key: 'Contacts', isSetUp: false }], ['Matching by phone book comes in a later step. Nothing is read until you set it up here.'], ['Not available yet']],
    ['/orvantance/contacts', [{ key: 'Contacts', isSetUp: true }], [], ['Matching by phone book', 'Not available yet']],
    [
      '/orvantance/music',
      [{ key: 'Music', isSetUp: false, isImplemented: false }],
      ['Not available yet', 'Matching by taste in music comes in a later step. Nothing is read until you connect a source here.'],
      [],
    ],
  ])('%s with %j', async (path, engines, shown, absent) => {
    await member(engines);
    renderAt(path);
    await screen.findByRole('button', { name: 'account defaults' }, WAIT);
    for (const text of shown) expect(await screen.findByText(text, {}, WAIT)).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 50));
    for (const text of absent) expect(screen.queryByText(text, { exact: false })).toBeNull();
  });

  it.each([
    ['an https address', 'https://example.org/connect', true],
    ['a plain http address', 'http://example.org/connect', false],
    ['a script address', 'javascript:alert(1)', false],
    ['no address', null, false],
  ])('offers "Set up" for %s only when it is https, outside the window', async (_case, setupUrl, offered) => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    await member([{ key: 'Garden', isSetUp: false, inputs: ['phone'], setupUrl }]);
    renderAt('/orvantance/external?key=Garden');
    expect(await screen.findByText('verify your number first', {}, WAIT)).toBeTruthy();
    expect(screen.getByRole('heading', { name: 'Garden' })).toBeTruthy();
    const link = screen.queryByRole('link', { name: 'Set up' });
    expect(link !== null).toBe(offered);
    if (link) {
      fireEvent.click(link);
      expect(open).toHaveBeenCalledWith(setupUrl, '_blank', 'noopener');
    }
  });

  it('saves the link switch under its own key, and shows that key\'s error below it', async () => {
    const player = await member([{ key: 'Garden', hasShowPath: true, facets: [] }]);
    renderAt(`/orvantance/external?key=Garden&scopeKind=Member&scopeId=${player.playerId}`);
    const toggle = await screen.findByRole('switch', { name: 'Others see you are the link' }, WAIT);
    expect(toggle.getAttribute('aria-checked')).toBe('false');
    fireEvent.click(toggle);
    await waitFor(() => expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true'));
    const put = (await backend.requests()).find((r) => r.method === 'PUT');
    expect(put?.body).toEqual({ scopeKind: 'Member', scopeId: player.playerId, engines: [{ key: 'Garden', state: 'on', showPath: true }] });

    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/settings', status: 409, body: { error: 'Not now.', code: 'busy' }, times: 1 });
    fireEvent.click(screen.getByRole('switch'));
    expect(await screen.findByText('Not now. (busy)', {}, WAIT)).toBeTruthy();
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true');
  });
});
