import { useEffect } from 'react';
import { AnimatedValue } from '../platform/animation.ts';
import { AROUSED_BPM, RESTING_BPM, setHeartRate } from './heartbeat.ts';

// Arousal: a level in 0..1 raised by a steady tapped rhythm (and, where there is a motion
// sensor, by moving the device), decaying back to rest. The heart rate follows it.

export const arousal = new AnimatedValue(0);

const STEP_MS = 50;
const DEAD_ZONE = 0.12;
const DRIVE_TAU_S = 0.15;
const RISE_PER_S = 0.15;
const DECAY_TAU_DRIVEN_S = 30;
const DECAY_TAU_IDLE_S = 8;
const PUBLISH_DELTA = 0.002;
const RATE_DELTA = 0.005;
const SIGNAL_LEVEL = 0.1;

const model = {
  level: 0,
  drive: 0,
  input: 0,
  arousalAtRateChange: 0,
  holdUntil: 0,
  lastStep: 0,
};

const signals = { maxArousal: 0, byMovement: false, byTapping: false };

export function getArousal(): number {
  return arousal.get();
}

/** Depth of an effect that is `rest` when calm and full when aroused. */
export function arousedDepth(rest: number, a: number): number {
  return rest + a * (1 - rest);
}

function followHeartRate(): void {
  const a = arousal.get();
  if (Math.abs(a - model.arousalAtRateChange) <= RATE_DELTA) return;
  model.arousalAtRateChange = a;
  setHeartRate(RESTING_BPM + a * (AROUSED_BPM - RESTING_BPM));
}

function noteSignal(level: number, source: 'byMovement' | 'byTapping'): void {
  signals.maxArousal = Math.max(signals.maxArousal, level);
  if (level >= SIGNAL_LEVEL) signals[source] = true;
}

export function setTappedArousal(level: number, holdMs: number): void {
  model.holdUntil = Date.now() + holdMs;
  model.level = Math.min(1, Math.max(0, level));
  noteSignal(model.level, 'byTapping');
  arousal.set(model.level);
  model.drive = 0;
  followHeartRate();
}

/** One step of the model; `dtS` is the elapsed time, clamped to keep a late timer sane. */
export function stepArousal(dtS: number): void {
  if (Date.now() < model.holdUntil) return;
  const dt = Math.min(0.2, Math.max(0.025, dtS));
  const x = model.input;
  const excess = x <= DEAD_ZONE ? 0 : (x - DEAD_ZONE) / (1 - DEAD_ZONE);
  model.drive += (excess - model.drive) * (1 - Math.exp(-dt / DRIVE_TAU_S));
  const tau = model.drive > 0.02 ? DECAY_TAU_DRIVEN_S : DECAY_TAU_IDLE_S;
  model.level = Math.min(1, Math.max(0, model.level + (RISE_PER_S * model.drive - model.level / tau) * dt));
  noteSignal(model.level, 'byMovement');
  if (Math.abs(model.level - arousal.get()) > PUBLISH_DELTA) {
    arousal.set(model.level);
    followHeartRate();
  }
}

export function getSessionSignals(): { maxArousal: number; byMovement: boolean; byTapping: boolean } {
  return { ...signals };
}

function resetArousal(): void {
  model.drive = 0;
  arousal.set(0);
  model.arousalAtRateChange = 0;
  setHeartRate(RESTING_BPM);
}

const pageActive = () => typeof document === 'undefined' || document.visibilityState !== 'hidden';

/**
 * Runs the model while its screen is shown and the page is active. This build has no
 * motion sensor, so the input stays 0 and the model only lets tapped arousal decay.
 */
export function useDeviceArousal(enabled = true): void {
  useEffect(() => {
    if (!enabled) {
      resetArousal();
      return undefined;
    }
    let timer: ReturnType<typeof setInterval> | null = null;
    const start = () => {
      if (timer) return;
      model.lastStep = Date.now();
      model.input = 0;
      timer = setInterval(() => {
        const now = Date.now();
        stepArousal((now - model.lastStep) / 1000);
        model.lastStep = now;
      }, STEP_MS);
    };
    const stop = () => {
      if (timer) clearInterval(timer);
      timer = null;
      model.input = 0;
    };
    const follow = () => (pageActive() ? start() : stop());
    follow();
    document.addEventListener('visibilitychange', follow);
    return () => {
      document.removeEventListener('visibilitychange', follow);
      stop();
      resetArousal();
    };
  }, [enabled]);
}
