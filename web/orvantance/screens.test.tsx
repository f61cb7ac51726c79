import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import OrvantanceTabScreen from '../app/(tabs)/orvantance.tsx';
import OrvantanceSettingsScreen from '../app/orvantance/settings.tsx';
import { IDENTITY_STATE_KEY } from '../state/identityState.ts';
import { renderRoutes } from '../test/renderRoutes.tsx';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { HOUR_MS, storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import { EngineEntry } from './EngineEntry.tsx';
import { FacetRow } from './FacetRow.tsx';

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
afterEach(() => {
  vi.unstubAllGlobals();
});

function Chart() {
  return (
    <EngineEntry engineKey="Astrology" browse={() => <p>the whole vocabulary</p>} setup={() => <p>set it up</p>}>
      {(context) => (
        <>
          <p>{`body for ${context.scope.scopeKind}`}</p>
          <FacetRow {...context} />
        </>
      )}
    </EngineEntry>
  );
}

function renderAt(path: string) {
  return renderRoutes(
    [
      { path: '/orvantance', Component: OrvantanceTabScreen },
      { path: '/orvantance/settings', Component: OrvantanceSettingsScreen },
      { path: '/orvantance/chart/:engine', Component: Chart },
      { path: '*', Component: () => <p>elsewhere</p> },
    ],
    path,
  );
}

async function member(): Promise<{ player: TestPlayer; identityId: string }> {
  const player = await backend.createPlayer({ nickname: 'Rosa' });
  const [identity] = (await backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname: 'Rosa', isDefault: true }])) as Array<{ id: string }>;
  storeSession(storage, { playerId: player.playerId, token: player.token, nickname: 'Rosa' });
  return { player, identityId: identity?.id ?? '' };
}

const engines = (list: Array<Record<string, unknown>>) => list.map((e) => ({ group: 'other', ...e }));

async function settingsLoads(): Promise<Array<Record<string, string | string[]>>> {
  return (await backend.requests()).filter((r) => r.method === 'GET' && r.path === '/api/mobile/orvantance/settings').map((r) => r.query);
}

const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');

describe('the matching tab', () => {
  it('shows the account while the identity is a placeholder the backend does not know yet', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    storeSession(storage, { playerId: player.playerId, token: player.token, nickname: 'Rosa' });
    storage.setItem(IDENTITY_STATE_KEY, JSON.stringify({ identities: [{ id: 'local-abcdefgh', name: 'Rosa', isDefault: true, imageUrl: null, createdAt: 1 }] }));
    await backend.canned({ method: 'GET', path: '/api/mobile/identities', status: 503, body: {} });
    renderAt('/orvantance');
    await screen.findByRole('button', { name: 'Degrees of separation' }, { timeout: 3000 });
    const identityChip = screen.getByRole('button', { name: 'Rosa' });
    expect(identityChip).toHaveProperty('disabled', true);
    expect(pressed('account defaults')).toBe('true');
    expect(await settingsLoads()).toEqual([{ scope: 'Member' }]);
  });

  it('says to sign in again instead of waiting for good when the session has no token', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    // An old token whose renewal finds the backend unreachable: signed in, without a token.
    storeSession(storage, { playerId: player.playerId, token: player.token, ageMs: 30 * HOUR_MS, nickname: 'Rosa' });
    await backend.canned({ method: 'POST', path: '/api/auth', status: 503, times: 1 });
    renderAt('/orvantance');
    expect(await screen.findByText('Sign in again to change this.', {}, { timeout: 3000 })).toBeTruthy();
    expect(await settingsLoads()).toEqual([]);
  });

  it('hides the open matches without any, and caps a large count at 99', async () => {
    const { player } = await member();
    renderAt('/orvantance');
    await waitFor(() => expect(pressed('Rosa')).toBe('true'), { timeout: 3000 });
    await screen.findByRole('button', { name: 'Degrees of separation' }, { timeout: 3000 });
    expect(screen.queryByText('Open orvantances')).toBeNull();
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, { openCount: 120 });
    fireEvent.click(screen.getByRole('button', { name: 'account defaults' }));
    expect(await screen.findByTestId('open-count', {}, { timeout: 3000 })).toHaveProperty('textContent', '99');
  });
});

describe('coming back to a settings view', () => {
  it('shows the last settings at once and reloads them in place, and a new scope loads afresh', async () => {
    const { player } = await member();
    const router = renderAt('/orvantance');
    await waitFor(() => expect(pressed('Rosa')).toBe('true'), { timeout: 3000 });
    await screen.findByRole('button', { name: 'Degrees of separation' }, { timeout: 3000 });
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, { openCount: 3 });
    fireEvent.click(screen.getByRole('button', { name: 'Degrees of separation' }));
    await screen.findByText('elsewhere');
    await backend.control('POST', '/orvantance/delays', { call: 'load', ms: 300, times: 1 });
    const before = (await settingsLoads()).length;
    await act(() => router.navigate(-1));
    // The last settings stand while the reload is on its way; its answer shows the new count.
    expect(screen.getByRole('button', { name: 'Degrees of separation' })).toBeTruthy();
    expect(await screen.findByTestId('open-count', {}, { timeout: 3000 })).toHaveProperty('textContent', '3');
    expect((await settingsLoads()).length).toBe(before + 1);

    // Another scope is no return: it waits for its own settings.
    await backend.control('POST', '/orvantance/delays', { call: 'load', ms: 300, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'account defaults' }));
    expect(screen.queryByRole('button', { name: 'Degrees of separation' })).toBeNull();
    expect(await screen.findByRole('button', { name: 'Degrees of separation' }, { timeout: 3000 })).toBeTruthy();
  });
});

describe('the settings screen', () => {
  it('offers no inherit option in the account scope and shows an inheriting engine as its effective state', async () => {
    const { player } = await member();
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, { openCount: 5 });
    renderAt(`/orvantance/settings?scopeKind=Member&scopeId=${player.playerId}`);
    const row = (await screen.findByText('Degrees of separation', {}, { timeout: 3000 })).closest('[data-engine]') as HTMLElement;
    expect(screen.queryByText('Open orvantances')).toBeNull();
    fireEvent.click(within(row).getAllByRole('button')[0] as HTMLElement);
    expect(within(row).getAllByRole('radio', { checked: true }).map((r) => r.textContent)).toEqual(['On', 'In-app', 'Off']);
    expect(screen.queryByText('Same as account')).toBeNull();
    // The birth-chart engines stand in their own group.
    const charts = screen.getByRole('group', { name: 'From your birth chart' });
    expect(within(charts).getAllByText(/Astrology|Human Design/).map((e) => e.textContent)).toEqual(['Western Astrology', 'Chinese Astrology', 'Indian Astrology', 'Human Design']);
  });

  it('shows the nearby scope in the full view without chips', async () => {
    const { identityId } = await member();
    renderAt(`/orvantance/settings?scopeKind=Nearby&scopeId=${identityId}`);
    await screen.findByRole('heading', { name: 'Orvantance when you are findable nearby' });
    await screen.findByRole('button', { name: 'Degrees of separation' }, { timeout: 3000 });
    expect(screen.getByRole('button', { name: /^Orvantance trigger/ }).textContent).toContain('Same as this identity');
    expect(screen.queryByRole('button', { name: 'account defaults' })).toBeNull();
    expect(await settingsLoads()).toEqual([{ scope: 'Nearby', id: identityId }]);
  });
});

describe('the engine-screen frame', () => {
  it.each([
    ['not listed: "Not available yet" and no body', [{ key: 'Skills' }], ['Not available yet'], []],
    ['listed, not implemented: "Not available yet" and the body', [{ key: 'Astrology', isImplemented: false, isSetUp: false }], ['Not available yet', 'body for Identity'], ['set it up']],
    ['not set up: the set-up content', [{ key: 'Astrology', isSetUp: false }], ['set it up'], ['body for Identity', 'Not available yet']],
    ['set up: the body', [{ key: 'Astrology' }], ['body for Identity'], ['set it up', 'Not available yet']],
  ])('%s', async (_case, list, shown, absent) => {
    const { player } = await member();
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: engines(list) });
    renderAt('/orvantance/chart/Astrology?scopeKind=Identity&scopeId=x');
    for (const text of shown) expect(await screen.findByText(text, {}, { timeout: 3000 })).toBeTruthy();
    for (const text of absent) expect(screen.queryByText(text)).toBeNull();
  });

  it('saves the facets with the effective state, browses the vocabulary and comes back to a chosen scope', async () => {
    const { player, identityId } = await member();
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: engines([{ key: 'Astrology', group: 'birthChart' }]) });
    renderAt(`/orvantance/chart/Astrology?scopeKind=Identity&scopeId=${identityId}`);
    await screen.findByText('body for Identity', {}, { timeout: 3000 });
    expect(screen.getByRole('heading', { name: 'Western Astrology' })).toBeTruthy();
    expect(pressed('Rosa')).toBe('true');

    fireEvent.click(screen.getByRole('button', { name: /^Ask about/ }));
    expect(screen.getByRole('radio', { name: 'Same as account' }).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('checkbox', { name: 'Chemistry' }));
    await waitFor(() => expect(screen.getByRole('button', { name: /^Ask about/ }).textContent).toContain('Friendship · Chemistry'));
    const put = (await backend.requests()).find((r) => r.method === 'PUT');
    expect(put?.body).toEqual({ scopeKind: 'Identity', scopeId: identityId, engines: [{ key: 'Astrology', state: 'on', facets: 'Friendship,Chemistry' }] });

    fireEvent.click(screen.getByRole('button', { name: 'everything' }));
    expect(await screen.findByText('the whole vocabulary')).toBeTruthy();
    expect(pressed('Rosa')).toBe('false');
    expect(pressed('defaults')).toBe('false');
    fireEvent.click(screen.getByRole('button', { name: 'defaults' }));
    expect(await screen.findByText('body for Member', {}, { timeout: 3000 })).toBeTruthy();
    expect(screen.queryByText('the whole vocabulary')).toBeNull();
    expect(pressed('defaults')).toBe('true');
  });
});
