import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EngineReading } from '../api/orvantanceRecords.ts';
import { signIn } from '../test/testSocialSession.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { clearReadingCache, useEngineReading } from './useEngineReading.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);
const SLOW = 300;

beforeEach(() => {
  signIn(null);
  clearReadingCache();
  // Only the clock is controlled: timers and requests run for real.
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(2026, 4, 2, 10));
});
afterEach(() => {
  vi.useRealTimers();
});

async function member(nickname = 'Rosa'): Promise<TestPlayer> {
  const player = await backend.createPlayer({ nickname });
  await backend.control('PUT', `/players/${player.playerId}/orvantance`, { engines: [{ key: 'Astrology', group: 'birthChart', isSetUp: true }] });
  signIn(player);
  return player;
}

const setReading = (player: TestPlayer, body: Record<string, unknown>) =>
  backend.control('PUT', `/players/${player.playerId}/orvantance/readings/Astrology`, body);

async function readingCalls(): Promise<number> {
  return (await backend.requests()).filter((r) => r.path.endsWith('/reading')).length;
}

/** Shows the screen (mounting is coming into focus) and keeps every reading it showed. */
function show(engine = 'Astrology') {
  const shown: Array<EngineReading | null> = [];
  const hook = renderHook(
    ({ key }: { key: string }) => {
      const state = useEngineReading(key);
      shown.push(state.reading);
      return state;
    },
    { initialProps: { key: engine } },
  );
  return { ...hook, shown };
}

async function shownUntilSettled(engine = 'Astrology') {
  const screen = show(engine);
  await waitFor(() => expect(screen.result.current.reading !== null || screen.result.current.notFound || screen.result.current.error !== null).toBe(true));
  return screen;
}

describe('useEngineReading', () => {
  it('fetches a ready reading once a day; a retry or the next day fetches again', async () => {
    await member();
    const first = await shownUntilSettled();
    expect(first.result.current).toMatchObject({ loading: false, error: null, notFound: false, reading: { state: 'ready' } });
    first.unmount();

    const again = show();
    expect(again.result.current.reading?.state).toBe('ready');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await readingCalls()).toBe(1);

    act(() => again.result.current.reload());
    await waitFor(() => expect(again.result.current.loading).toBe(false));
    expect(await readingCalls()).toBe(2);
    again.unmount();

    vi.setSystemTime(new Date(2026, 4, 3, 0, 5));
    const tomorrow = show();
    expect(tomorrow.result.current.reading).toBeNull();
    await waitFor(() => expect(tomorrow.result.current.reading?.state).toBe('ready'));
    expect(await readingCalls()).toBe(3);
  });

  it.each(['resolving', 'unavailable'])('fetches a %s reading again every time the screen is shown', async (state) => {
    const player = await member();
    await setReading(player, { state });
    (await shownUntilSettled()).unmount();
    const again = show();
    expect(again.result.current.reading).toBeNull();
    await waitFor(() => expect(again.result.current.reading?.state).toBe(state));
    expect(await readingCalls()).toBe(2);
  });

  it.each([
    ['reading_not_found', { missing: true }, null, { notFound: true, error: null }],
    ['a bare 404', null, { status: 404, body: {} }, { notFound: true, error: null }],
    ['a server failure', null, { status: 500, body: { error: 'The stars are down.', code: 'boom' } }, { notFound: false, error: 'The stars are down. (boom)' }],
  ])('%s', async (_case, control, canned, expected) => {
    const player = await member();
    if (control) await setReading(player, control);
    if (canned) await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/engines/Astrology/reading', times: 1, ...canned });
    const { result } = await shownUntilSettled();
    expect(result.current).toMatchObject({ reading: null, loading: false, ...expected });
    act(() => result.current.reload());
    expect(result.current).toMatchObject({ loading: true, error: null, notFound: false });
  });

  it('fetches nothing without a session token', async () => {
    await member();
    signIn(null);
    show();
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(await readingCalls()).toBe(0);
  });

  it('shows no late answer after leaving, and never one member the reading of another', async () => {
    const rosa = await member('Rosa');
    await backend.control('POST', '/orvantance/delays', { call: 'reading', ms: SLOW, times: 1 });
    const left = show();
    await waitFor(() => expect(left.result.current.loading).toBe(true));
    left.unmount();
    await new Promise((resolve) => setTimeout(resolve, SLOW + 150));
    // Nothing was cached from the dropped answer.
    const back = show();
    expect(back.result.current.reading).toBeNull();
    await waitFor(() => expect(back.result.current.reading?.state).toBe('ready'));

    // Rosa's reading is cached; Ana signs in on the same page, slowly answered.
    const ana = await member('Ana');
    await setReading(ana, { state: 'resolving' });
    await backend.control('POST', '/orvantance/delays', { call: 'reading', ms: SLOW, times: 1 });
    const from = back.shown.length;
    back.rerender({ key: 'Astrology' });
    expect(back.result.current.reading).toBeNull();
    await waitFor(() => expect(back.result.current.reading?.state).toBe('resolving'));
    expect(back.shown.slice(from).filter((r) => r?.state === 'ready')).toEqual([]);

    // Back to Rosa: her cached reading, with no request.
    const calls = await readingCalls();
    signIn(rosa);
    back.rerender({ key: 'Astrology' });
    expect(back.result.current.reading?.state).toBe('ready');
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(await readingCalls()).toBe(calls);
  });

  it('drops the answer for an engine that is no longer shown', async () => {
    const player = await member();
    await backend.control('PUT', `/players/${player.playerId}/orvantance`, {
      engines: [{ key: 'Astrology', group: 'birthChart' }, { key: 'Jyotish', group: 'birthChart' }],
    });
    await backend.control('POST', '/orvantance/delays', { call: 'reading', ms: SLOW, times: 1 });
    const screen = show('Astrology');
    await waitFor(() => expect(screen.result.current.loading).toBe(true));
    screen.rerender({ key: 'Jyotish' });
    await waitFor(() => expect(screen.result.current.reading?.engine).toBe('Jyotish'));
    await new Promise((resolve) => setTimeout(resolve, SLOW + 150));
    expect(screen.result.current.reading?.engine).toBe('Jyotish');
    expect(screen.shown.filter((r) => r?.engine === 'Astrology')).toEqual([]);
  });
});
