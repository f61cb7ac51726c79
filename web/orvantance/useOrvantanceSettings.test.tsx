import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { OrvantanceScope, ScopeSettings } from '../api/orvantanceRecords.ts';
import { signIn } from '../test/testSocialSession.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { useOrvantanceSettings } from './useOrvantanceSettings.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

beforeEach(() => signIn(null));

const SLOW = 300;

async function member(): Promise<{ player: TestPlayer; account: OrvantanceScope; identity: OrvantanceScope }> {
  const player = await backend.createPlayer({ nickname: 'Rosa' });
  const [identity] = (await backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname: 'Rosa' }])) as Array<{ id: string }>;
  signIn(player, identity?.id);
  return { player, account: { scopeKind: 'Member', scopeId: player.playerId }, identity: { scopeKind: 'Identity', scopeId: identity?.id ?? '' } };
}

async function slowDown(call: 'load' | 'save', field?: string): Promise<void> {
  await backend.control('POST', '/orvantance/delays', { call, ms: SLOW, times: 1, ...(field ? { field } : {}) });
}

/** Renders the hook and keeps every settings value it showed, so a flash of a wrong state is caught too. */
function renderSettings(initial: OrvantanceScope | null) {
  const shown: Array<ScopeSettings | null> = [];
  const hook = renderHook(
    ({ scope }: { scope: OrvantanceScope | null }) => {
      const state = useOrvantanceSettings(scope);
      shown.push(state.settings);
      return state;
    },
    { initialProps: { scope: initial } },
  );
  return { ...hook, shown };
}

async function ownValues(player: TestPlayer): Promise<Record<string, { threshold: string | null; notifyLevel: string | null }>> {
  return ((await backend.control('GET', `/players/${player.playerId}/orvantance`)) as { scopes: Record<string, { threshold: string | null; notifyLevel: string | null }> }).scopes;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, SLOW + 150));

describe('useOrvantanceSettings', () => {
  it('loads the scope it is given, and changes of the identity inherit the account', async () => {
    const { account, identity } = await member();
    const { result, rerender } = renderSettings(account);
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    expect(result.current.settings).toMatchObject({ threshold: 'Medium', thresholdOwn: null });
    await act(() => result.current.save('threshold', { threshold: 'Perfect' }));
    rerender({ scope: identity });
    expect(result.current.settings).toBeNull();
    await waitFor(() => expect(result.current.settings).toMatchObject({ threshold: 'Perfect', thresholdOwn: null }));
    const calls = (await backend.requests()).map((r) => `${r.method} ${JSON.stringify(r.query)}`);
    expect(calls).toEqual(['GET {"scope":"Member"}', 'PUT {}', `GET {"scope":"Identity","id":"${identity.scopeId}"}`]);
  });

  it('keeps one control busy while another saves, and shows both changes whichever answer comes last', async () => {
    const { player, account } = await member();
    const { result, shown } = renderSettings(account);
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    await slowDown('save', 'threshold');

    let trigger!: Promise<boolean>;
    act(() => {
      trigger = result.current.save('threshold', { threshold: 'High' });
    });
    expect(result.current.isBusy('threshold')).toBe(true);
    expect(result.current.isBusy('notify')).toBe(false);
    expect(result.current.busy).toBe('threshold');
    await act(() => result.current.save('notify', { notifyLevel: 'Never' }));
    expect(result.current.isBusy('threshold')).toBe(true);
    expect(result.current.settings).toMatchObject({ threshold: 'High', notifyLevel: 'Never' });

    // The slow answer was made before the second change reached the backend.
    await act(async () => expect(await trigger).toBe(true));
    expect(result.current.busy).toBeNull();
    expect(result.current.settings).toMatchObject({ threshold: 'High', notifyLevel: 'Never' });
    // Once shown, the second change never flipped back.
    expect(shown.slice(shown.findIndex((s) => s?.notifyLevel === 'Never')).every((s) => s?.notifyLevel === 'Never')).toBe(true);
    expect((await ownValues(player))[`Member|${player.playerId}`]).toMatchObject({ threshold: 'High', notifyLevel: 'Never' });
  });

  it('shows what the backend holds after two saves it took in another order than they answered in', async () => {
    const { player, account } = await member();
    const { result } = renderSettings(account);
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    // The first change reaches the backend only after the second has been taken and answered.
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/settings', handle: 'afterDelay', delay: SLOW, times: 1 });
    let first!: Promise<boolean>;
    act(() => {
      first = result.current.save('threshold', { threshold: 'High' });
    });
    await act(() => result.current.save('notify', { notifyLevel: 'Never' }));
    await act(async () => expect(await first).toBe(true));
    const held = (await ownValues(player))[`Member|${player.playerId}`];
    expect(held).toMatchObject({ threshold: 'High', notifyLevel: 'Never' });
    await waitFor(() => expect(result.current.settings).toMatchObject({ threshold: 'High', notifyLevel: 'Never' }));
    expect([result.current.error, result.current.loadError]).toEqual([null, null]);
  });

  it('drops a load sent before a save when it answers after the save', async () => {
    const { account } = await member();
    await slowDown('load');
    const { result } = renderSettings(account);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await act(() => result.current.save('threshold', { threshold: 'Low' }))).toBe(true);
    expect(result.current.settings).toMatchObject({ threshold: 'Low' });
    await act(settle);
    expect(result.current.settings).toMatchObject({ threshold: 'Low' });
  });

  it('drops the answers for a scope that is no longer shown', async () => {
    const { account, identity } = await member();
    await slowDown('load');
    const { result, rerender, shown } = renderSettings(identity);
    await new Promise((resolve) => setTimeout(resolve, 50));
    rerender({ scope: account });
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    await slowDown('save');
    let late!: Promise<boolean>;
    act(() => {
      late = result.current.save('notify', { notifyLevel: 'Immediately' });
    });
    rerender({ scope: identity });
    await act(async () => expect(await late).toBe(true));
    await act(settle);
    // The identity inherits the change, but the account's own answer never stood in for it.
    expect(result.current.settings).toMatchObject({ notifyLevel: 'Immediately', notifyOwn: null });
    expect(shown.filter((s) => s?.notifyOwn === 'Immediately')).toEqual([]);
    expect(result.current.isBusy('notify')).toBe(false);
  });

  it('shows a failed save only at its control, keeps what is shown and clears the error at the next save', async () => {
    const { account } = await member();
    const { result } = renderSettings(account);
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/settings', status: 503, times: 1, body: { error: 'Matching is resting.', code: 'resting' } });

    expect(await act(() => result.current.save('engine:Separation', { engines: [{ key: 'Separation', state: 'off' }] }))).toBe(false);
    expect(result.current.errorFor).toBe('engine:Separation');
    expect(result.current.errorText('engine:Separation')).toBe('Matching is resting. (resting)');
    expect(result.current.errorText('threshold', 'notify', 'facets')).toBeNull();
    expect(result.current.settings?.engines.find((e) => e.key === 'Separation')).toMatchObject({ on: true });

    expect(await act(() => result.current.save('threshold', { threshold: 'Off' }))).toBe(true);
    expect(result.current.error).toBeNull();
    expect(result.current.errorText('engine:Separation')).toBeNull();
  });

  it('sends one save per control at a time, and none without a session', async () => {
    const { account } = await member();
    const { result } = renderSettings(account);
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    await slowDown('save');
    let first!: Promise<boolean>;
    let second!: Promise<boolean>;
    act(() => {
      first = result.current.save('threshold', { threshold: 'High' });
      second = result.current.save('threshold', { threshold: 'Low' });
    });
    expect(await second).toBe(false);
    await act(async () => expect(await first).toBe(true));
    expect((await backend.requests()).filter((r) => r.method === 'PUT')).toHaveLength(1);

    signIn(null);
    const { result: signedOut } = renderSettings(account);
    expect(await act(() => signedOut.current.save('threshold', { threshold: 'Low' }))).toBe(false);
    expect((await backend.requests()).filter((r) => r.method === 'PUT')).toHaveLength(1);
  });

  it("never shows one member's answer to the next who signs in", async () => {
    const first = await member();
    const { result: setUp } = renderSettings(first.account);
    await waitFor(() => expect(setUp.current.settings).not.toBeNull());
    await act(() => setUp.current.save('threshold', { threshold: 'Perfect' }));
    await slowDown('load');
    const { result, rerender, shown } = renderSettings(first.account);
    await new Promise((resolve) => setTimeout(resolve, 50));
    // Another member signs in on this device while the first one's load is on its way.
    const second = await member();
    const before = shown.length;
    rerender({ scope: second.account });
    await act(settle);
    expect(result.current.settings).toMatchObject({ threshold: 'Medium', thresholdOwn: null });
    expect(shown.slice(before).filter((s) => s?.threshold === 'Perfect')).toEqual([]);
    // Nor what the first one was shown last, when the next one opens that scope.
    const again = renderSettings(first.account);
    expect(again.shown[0]).toBeNull();
  });

  it('shows a failed load in place of the settings, and a failed reload keeps them', async () => {
    const { account } = await member();
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/settings', status: 500, times: 1, body: {} });
    const { result } = renderSettings(account);
    await waitFor(() => expect(result.current.loadError).toBe('Something went wrong on our side. Please try again in a moment.'));
    expect(result.current.settings).toBeNull();
    act(() => result.current.reload());
    await waitFor(() => expect(result.current.settings).not.toBeNull());
    expect(result.current.loadError).toBeNull();
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/settings', status: 500, times: 1, body: {} });
    act(() => result.current.reload());
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(result.current.settings).not.toBeNull();
  });
});
