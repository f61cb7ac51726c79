import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Palette } from '../ui/theme/tokens.ts';
import { bondColour } from '../ui/bondColour.ts';
import { installBridge } from '../test/testStorage.ts';
import { createTapTempo } from './tapTempo.ts';

// The organism is page-wide module state: each test gets fresh modules.
type Organism = typeof import('./index.ts');
let o: Organism;

beforeEach(async () => {
  vi.useFakeTimers();
  vi.setSystemTime(1_000_000);
  localStorage.clear();
  vi.resetModules();
  o = await import('./index.ts');
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('heartbeat clock', () => {
  it.each([
    [200, 857.1],
    [70, 857.1],
    [5, 3000],
    [40, 1500],
  ])('setHeartRate(%i) gives a period of %f ms', (bpm, period) => {
    o.setHeartRate(bpm);
    expect(o.getBeatTiming().periodMs).toBeCloseTo(period, 1);
    expect(o.getBeatTiming().gapMs).toBeCloseTo(428.571, 2);
  });

  it('shortens the dub decay only when the beats crowd together', () => {
    o.setHeartRate(70);
    expect(o.envelopeFor('dub')).toEqual({ peak: 0.55, decayMs: 250 });
    o.setHeartRate(20);
    expect(o.envelopeFor('lub')).toEqual({ peak: 1, decayMs: 250 });
  });

  it('beats lub then dub after the lead-in, survives a throwing listener, stops cleanly', () => {
    const heard: string[] = [];
    o.subscribe(() => {
      throw new Error('faulty');
    });
    o.subscribe((beat) => heard.push(`${beat}@${Date.now() - 1_000_000}`));
    o.startHeartbeat();
    o.startHeartbeat();
    vi.advanceTimersByTime(2_000 + 3_000 + 500);
    expect(heard).toEqual(['lub@2000', 'dub@2428', 'lub@5000', 'dub@5428']);
    o.stopHeartbeat();
    vi.advanceTimersByTime(10_000);
    expect(heard).toHaveLength(4);
    expect(o.isBeating()).toBe(false);
  });
});

describe('tap tempo', () => {
  function tapper(drive = true) {
    let now = 0;
    const arousal: [number, number][] = [];
    const bond: number[] = [];
    const tap = createTapTempo(drive, {
      now: () => now,
      setArousal: (level, hold) => arousal.push([level, hold]),
      addBond: (delta) => bond.push(delta),
      haptic: () => {},
    });
    return {
      tapAt: (...times: number[]) => times.forEach((t) => ((now = t), tap())),
      arousal,
      bond,
    };
  }

  it.each([
    ['two taps change nothing', [0, 1000], [], []],
    ['a steady third tap sets 0.8 and adds 1/120', [0, 1000, 2000], [[0.8, 2000]], [1 / 120]],
    ['a tap 200 ms after the last counted is ignored', [0, 1000, 1200, 2000], [[0.8, 2000]], [1 / 120]],
    ['a 5 s pause starts over', [0, 1000, 6000, 7000], [], []],
    ['taps every 3.5 s give arousal 0 and the longest hold', [0, 3500, 7000], [[0, 6000]], [3500 / 120_000]],
    ['fast taps are capped at 70 bpm with the shortest hold', [0, 300, 600], [[1, 1200]], [300 / 120_000]],
    ['an unsteady third tap raises arousal but not the bond', [0, 1000, 1500], [[1, 1500]], []],
  ] as const)('%s', (_case, taps, arousal, bond) => {
    const t = tapper();
    t.tapAt(...taps);
    expect(t.arousal.map(([level, hold]) => [Number(level.toFixed(6)), hold])).toEqual(arousal);
    expect(t.bond.map((d) => Number(d.toFixed(9)))).toEqual(bond.map((d) => Number(d.toFixed(9))));
  });

  it('without driving arousal still grows the bond', () => {
    const t = tapper(false);
    t.tapAt(0, 1000, 2000, 3000);
    expect(t.arousal).toEqual([]);
    expect(t.bond).toHaveLength(2);
  });

  it('tapped arousal holds, then decays with 8 s and the heart slows with it', async () => {
    function Screen() {
      o.useDeviceArousal(true);
      return null;
    }
    const view = render(<Screen />);
    o.setTappedArousal(0.8, 2000);
    expect(o.getBeatTiming().periodMs).toBeCloseTo(1000, 3);
    await act(() => vi.advanceTimersByTimeAsync(1950));
    expect(o.getArousal()).toBe(0.8);
    await act(() => vi.advanceTimersByTimeAsync(8050));
    expect(o.getArousal()).toBeGreaterThan(0.27);
    expect(o.getArousal()).toBeLessThan(0.32);
    expect(o.getBeatTiming().periodMs).toBeGreaterThan(1700);
    expect(o.getSessionSignals()).toEqual({ maxArousal: 0.8, byMovement: true, byTapping: true });
    view.unmount();
    expect(o.getArousal()).toBe(0);
    expect(o.getBeatTiming().periodMs).toBe(3000);
  });
});

describe('bondColour', () => {
  it.each([
    [0, Palette.magenta, '#7a7a7a'],
    [1, Palette.magenta, Palette.magenta],
    [1.5, Palette.magenta, '#ff5cb0'],
    [9, Palette.magenta, '#ff5cb0'],
    [0.5, Palette.magenta, '#b35382'],
    [1.2, Palette.void, Palette.void],
    [0, Palette.void, '#7a7a7a'],
    [0, Palette.green, '#cdcdcd'],
    [0, Palette.lilac, Palette.lilac],
    [1.5, Palette.lilac, Palette.lilac],
  ])('bondColour(%f, %s) is %s', (v, colour, expected) => {
    expect(bondColour(v, colour).toLowerCase()).toBe(expected.toLowerCase());
  });
});

describe('bond', () => {
  const signIn = (playerId: string | null) => {
    if (playerId) localStorage.setItem('op.player.id', playerId);
    else localStorage.removeItem('op.player.id');
  };
  const stored = () => ({
    valence: localStorage.getItem('op.organism.valence'),
    synced: localStorage.getItem('op.organism.bondSynced'),
  });
  const flush = () => act(async () => {
    await vi.advanceTimersByTimeAsync(0);
  });

  it.each([
    ['a local gain since the last sync is reported', { valence: 1.1, synced: 1.0 }, 0.8, [0.9], 0.9],
    ['without a synced bond the backend wins unreported', { valence: 1.1, synced: null }, 0.8, [], 0.8],
    ['a loss on the device is no gain', { valence: 0.5, synced: 1.0 }, 0.8, [], 0.8],
    ['the report is capped at the maximum', { valence: 1.5, synced: 0.5 }, 1.2, [1.5], 1.5],
  ] as const)('reconcileBond: %s', async (_case, local, backend, reports, result) => {
    signIn('player-a');
    localStorage.setItem('op.organism.owner', 'player-a');
    localStorage.setItem('op.organism.valence', String(local.valence));
    if (local.synced !== null) localStorage.setItem('op.organism.bondSynced', String(local.synced));
    const reporter = vi.fn(async (value: number) => ({ bond: value }));
    o.setBondReporter(reporter);
    await o.reconcileBond(backend);
    expect(reporter.mock.calls.map(([v]) => Number(v.toFixed(6)))).toEqual(reports);
    expect(o.getValence()).toBeCloseTo(result, 6);
    expect(Number(stored().valence)).toBeCloseTo(result, 6);
    expect(Number(stored().synced)).toBeCloseTo(result, 6);
  });

  it('reconcileBond falls back to backend plus gain when the report fails, and ignores a non-number', async () => {
    signIn('player-a');
    localStorage.setItem('op.organism.owner', 'player-a');
    localStorage.setItem('op.organism.valence', '1.2');
    localStorage.setItem('op.organism.bondSynced', '1.0');
    o.setBondReporter(() => Promise.reject(new Error('offline')));
    await o.reconcileBond('0.7');
    expect(o.getValence()).toBe(1);
    await o.reconcileBond(0.7);
    expect(o.getValence()).toBeCloseTo(0.9, 6);
  });

  it.each([
    [0.29, true],
    [0.3, false],
  ])('useBondLow at %f is %s', async (value, low) => {
    let seen: boolean | null = null;
    function Probe() {
      seen = o.useBondLow();
      return null;
    }
    render(<Probe />);
    expect(seen).toBe(false);
    act(() => o.valence.set(value));
    expect(seen).toBe(low);
  });

  it('useValence loads, saves every 10 s when changed, reports only a rise above the last report', async () => {
    signIn('player-a');
    localStorage.setItem('op.organism.owner', 'player-a');
    localStorage.setItem('op.organism.valence', '1.2');
    const reporter = vi.fn(async (value: number) => ({ bond: value - 0.05 }));
    o.setBondReporter(reporter);
    function Welcome() {
      o.useValence();
      return null;
    }
    const view = render(<Welcome />);
    await flush();
    expect(o.getValence()).toBe(1.2);

    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(reporter).not.toHaveBeenCalled();

    o.addValence(0.1);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(reporter.mock.calls.map(([v]) => Number(v.toFixed(6)))).toEqual([1.3]);
    expect(stored()).toEqual({ valence: String(o.getValence()), synced: String(o.getValence() - 0.05) });

    // A rise of 0.001 or less is saved but not reported; more than that is reported.
    o.addValence(0.0005);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(reporter).toHaveBeenCalledTimes(1);
    expect(Number(stored().valence)).toBeCloseTo(1.3005, 6);
    o.addValence(0.01);
    view.unmount();
    await flush();
    expect(reporter).toHaveBeenCalledTimes(2);
  });

  it('saves and reconciles the bond without asking the secret store for the bearer token', async () => {
    const bridge = installBridge();
    bridge.secrets.set('op.auth.token', 'bearer');
    signIn('player-a');
    o.setBondReporter(async (value: number) => ({ bond: value }));
    function Welcome() {
      o.useValence();
      return null;
    }
    await o.reconcileBond(1.0);
    render(<Welcome />);
    await flush();
    o.addValence(0.1);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(localStorage.getItem('op.organism.owner')).toBe('player-a');
    expect(Number(stored().valence)).toBeCloseTo(1.1, 6);
    expect(bridge.calls).toEqual([]);
  });

  it('useValence retries a failed report at the next changed save', async () => {
    const reporter = vi.fn().mockRejectedValueOnce(new Error('offline')).mockResolvedValue({ bond: 1.1 });
    o.setBondReporter(reporter);
    function Welcome() {
      o.useValence();
      return null;
    }
    render(<Welcome />);
    await flush();
    o.addValence(0.05);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    o.addValence(0.0001);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(reporter).toHaveBeenCalledTimes(2);
  });

  it('does not carry one player’s bond to the next member on the device', async () => {
    const reporter = vi.fn(async (value: number) => ({ bond: value }));
    o.setBondReporter(reporter);
    function Welcome() {
      o.useValence();
      return null;
    }
    // Player A: reconciled, taps, leaves a stored gain, signs out.
    signIn('player-a');
    await o.reconcileBond(1.0);
    const a = render(<Welcome />);
    await flush();
    o.addValence(0.3);
    a.unmount();
    await flush();
    signIn(null);
    o.setBondReporter(null);

    // Someone new opens the welcome screen in the same page: the defaults, not A's bond.
    const b = render(<Welcome />);
    await flush();
    expect(o.getValence()).toBe(1);
    b.unmount();
    await flush();

    // After a reload, the new member signs in as B: A's unsynced gain is not reported to B.
    vi.resetModules();
    o = await import('./index.ts');
    localStorage.setItem('op.organism.owner', 'player-a');
    localStorage.setItem('op.organism.valence', '1.3');
    localStorage.setItem('op.organism.bondSynced', '1.0');
    signIn('player-b');
    const reporterB = vi.fn(async (value: number) => ({ bond: value }));
    o.setBondReporter(reporterB);
    await o.reconcileBond(0.8);
    expect(reporterB).not.toHaveBeenCalled();
    expect(o.getValence()).toBe(0.8);

    // A signing in again later starts from the backend too, since B's values replaced A's.
    signIn('player-a');
    await o.reconcileBond(1.1);
    expect(o.getValence()).toBe(1.1);
  });
});
