import { LOCALES, type LocaleCode } from '../i18n/index.ts';

// The two groups that follow the member's own languages: scripts a visitor rarely expects
// to see, so they come early and show at a glance that every language is welcome.
const EARLY: readonly LocaleCode[] = ['sw', 'ha'];
const SCRIPTS: readonly LocaleCode[] = ['ar', 'ur', 'hi', 'bn', 'th', 'ja', 'ko', 'zh-Hans', 'zh-Hant', 'ru', 'el'];
/** The device locale comes back after every this many entries. */
const REPEAT_EVERY = 6;

export const CRUISE_SPEED = 22;
export const AROUSED_EXTRA_SPEED = 128;
export const MAX_FLING_SPEED = 2_200;
export const DEFAULT_FRAME_MS = 16;
export const MAX_FRAME_MS = 50;
export const EASE_TIME_S = 0.75;
/** The longest the loop rests between two frames while the row cruises. */
export const MAX_REST_MS = 100;
/** Below this difference from the cruise (device pixels a second) the velocity counts as steady. */
const STEADY_PX_PER_S = 0.5;

export type Random = () => number;

/** A uniform (Fisher-Yates) shuffle of a copy. */
export function shuffled<T>(items: readonly T[], random: Random = Math.random): T[] {
  const out = [...items];
  for (let i = out.length - 1; i > 0; i -= 1) {
    const j = Math.floor(random() * (i + 1));
    [out[i], out[j]] = [out[j] as T, out[i] as T];
  }
  return out;
}

/**
 * The row of languages: the member's own first, then the early groups and the rest, each
 * shuffled, with the device locale coming back every sixth entry so it is never far away.
 */
export function marqueeOrder(deviceLocale: LocaleCode, currentLocale: LocaleCode, random: Random = Math.random): LocaleCode[] {
  const placed: LocaleCode[] = [];
  const place = (codes: readonly LocaleCode[]) => {
    for (const code of codes) if (!placed.includes(code)) placed.push(code);
  };
  place([deviceLocale, currentLocale]);
  place(shuffled(EARLY, random));
  place(shuffled(SCRIPTS, random));
  place(shuffled(LOCALES.filter((code) => !placed.includes(code)), random));

  const row: LocaleCode[] = [];
  placed.forEach((code, i) => {
    row.push(code);
    const next = placed[i + 1];
    if ((i + 1) % REPEAT_EVERY !== 0 || next === undefined) return;
    if (code !== deviceLocale && next !== deviceLocale) row.push(deviceLocale);
  });
  return row;
}

/** Brings any phase back into [0, 1). */
export function wrapPhase(phase: number): number {
  const wrapped = phase - Math.floor(phase);
  return wrapped >= 1 ? 0 : wrapped;
}

/**
 * Seconds a frame accounts for: a stalled tab must not make the row jump. After a rest the
 * loop chose itself (`restedMs`, see `restMs`) the rest counts in full.
 */
export function frameSeconds(intervalMs: number | null | undefined, restedMs = 0): number {
  const ms = intervalMs === null || intervalMs === undefined || !Number.isFinite(intervalMs) || intervalMs < 0 ? DEFAULT_FRAME_MS : intervalMs;
  return Math.min(ms, MAX_FRAME_MS + restedMs) / 1000;
}

/** Points per second the row cruises at, faster as the member gets aroused. */
export function cruiseSpeed(arousal: number): number {
  return CRUISE_SPEED + Math.min(1, Math.max(0, arousal)) * AROUSED_EXTRA_SPEED;
}

export interface MarqueeMotion {
  /** How far the track is moved left, in periods. */
  phase: number;
  /** Periods per second; negative runs the row backwards (after a fling to the right). */
  velocity: number;
}

export function initialVelocity(period: number): number {
  return period > 0 ? CRUISE_SPEED / period : 0;
}

/** One animation frame: the velocity eases toward the cruise, the phase follows it. */
export function stepMotion(motion: MarqueeMotion, elapsedS: number, period: number, arousal: number, held: boolean): MarqueeMotion {
  if (held || period <= 0) return motion;
  const target = cruiseSpeed(arousal) / period;
  const velocity = motion.velocity + (target - motion.velocity) * (1 - Math.exp(-elapsedS / EASE_TIME_S));
  return { phase: wrapPhase(motion.phase + velocity * elapsedS), velocity };
}

/**
 * How long the frame loop may rest before its next frame, in milliseconds. The row is drawn
 * at whole device pixels (`ratio` of them to a point), so while it cruises at a steady
 * velocity every frame before its next step would draw it where it already is. The rest
 * ends just after that step is due, so the next frame draws it. 0, a frame each display
 * refresh, while the period is unknown, the row stands still or eases toward its cruise
 * (after a fling), and when the step is due within a frame.
 */
export function restMs(motion: MarqueeMotion, period: number, arousal: number, ratio: number): number {
  if (period <= 0 || !(ratio > 0)) return 0;
  const pixelsPerS = motion.velocity * period * ratio;
  if (pixelsPerS === 0 || Math.abs(cruiseSpeed(arousal) * ratio - pixelsPerS) > STEADY_PX_PER_S) return 0;
  // The drawn offset is Math.round of this; it changes where the offset crosses the next half pixel.
  const offset = motion.phase * period * ratio;
  const drawn = Math.floor(offset + 0.5);
  const ahead = pixelsPerS > 0 ? drawn + 0.5 - offset : offset - (drawn - 0.5);
  const ms = (ahead / Math.abs(pixelsPerS)) * 1000 + 1;
  return ms <= DEFAULT_FRAME_MS ? 0 : Math.min(ms, MAX_REST_MS);
}

/** The phase after the finger moved by dx points (right is positive): the row follows the finger. */
export function dragPhase(phase: number, dx: number, period: number): number {
  return period > 0 ? wrapPhase(phase - dx / period) : phase;
}

/** The velocity a release leaves behind, from the finger's speed in points per second. */
export function flingVelocity(releaseSpeed: number, period: number): number {
  if (period <= 0 || !Number.isFinite(releaseSpeed)) return 0;
  const limited = Math.min(MAX_FLING_SPEED, Math.max(-MAX_FLING_SPEED, releaseSpeed));
  return -limited / period;
}

/** The finger's speed over the samples of the last moments of a drag, in points per second. */
export function releaseSpeed(samples: readonly { x: number; t: number }[], windowMs = 100): number {
  const last = samples[samples.length - 1];
  if (!last) return 0;
  const first = samples.find((s) => last.t - s.t <= windowMs) ?? last;
  const dt = last.t - first.t;
  return dt > 0 ? ((last.x - first.x) / dt) * 1000 : 0;
}
