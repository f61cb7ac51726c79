import { useRef } from 'react';
import { setTappedArousal } from './arousal.ts';
import { addValence } from './bond.ts';
import { AROUSED_BPM, RESTING_BPM } from './heartbeat.ts';
import { tap as tapHaptic } from './haptics.ts';

const MIN_INTERVAL_MS = 250;
const RESTART_AFTER_MS = 4_000;
const KEPT_INTERVALS = 4;
const NEEDED_INTERVALS = 2;
const STEADY_WITHIN = 0.15;
const BOND_PER_MINUTE = 0.5;
const HOLD_MIN_MS = 1_200;
const HOLD_MAX_MS = 6_000;

export interface TapTempoEffects {
  now: () => number;
  setArousal: (level: number, holdMs: number) => void;
  addBond: (delta: number) => void;
  haptic: () => void;
}

const mean = (values: readonly number[]) => values.reduce((sum, v) => sum + v, 0) / values.length;
const clamp = (v: number, lo: number, hi: number) => Math.min(hi, Math.max(lo, v));

/** The tap handler: a steady rhythm raises arousal and, tap by tap, the bond. */
export function createTapTempo(driveArousal: boolean, effects: TapTempoEffects): () => void {
  let lastTap: number | null = null;
  let intervals: number[] = [];
  return () => {
    effects.haptic();
    const now = effects.now();
    const interval = lastTap === null ? null : now - lastTap;
    // Too quick to be a beat (a double tap, a bounce): not counted at all.
    if (interval !== null && interval < MIN_INTERVAL_MS) return;
    lastTap = now;
    if (interval === null || interval > RESTART_AFTER_MS) {
      intervals = [];
      return;
    }
    const previousMean = intervals.length ? mean(intervals) : null;
    intervals = [...intervals, interval].slice(-KEPT_INTERVALS);
    if (intervals.length < NEEDED_INTERVALS) return;
    const m = mean(intervals);
    if (driveArousal) {
      const bpm = clamp(60_000 / m, RESTING_BPM, AROUSED_BPM);
      effects.setArousal((bpm - RESTING_BPM) / (AROUSED_BPM - RESTING_BPM), clamp(2 * m, HOLD_MIN_MS, HOLD_MAX_MS));
    }
    if (previousMean !== null && Math.abs(interval - previousMean) / previousMean <= STEADY_WITHIN) {
      effects.addBond((interval / 60_000) * BOND_PER_MINUTE);
    }
  };
}

const LIVE_EFFECTS: TapTempoEffects = {
  now: () => Date.now(),
  setArousal: setTappedArousal,
  addBond: (delta) => void addValence(delta),
  haptic: tapHaptic,
};

export function useTapTempo(driveArousal: boolean): () => void {
  const handler = useRef<{ drive: boolean; tap: () => void } | null>(null);
  if (!handler.current || handler.current.drive !== driveArousal) {
    handler.current = { drive: driveArousal, tap: createTapTempo(driveArousal, LIVE_EFFECTS) };
  }
  return handler.current.tap;
}
