// The heartbeat clock: a slow "lub ... dub" at rest that quickens with arousal. Module
// state, shared by everything on the page that beats along.

export const RESTING_BPM = 20;
export const AROUSED_BPM = 70;
export const AROUSED_THUMP_BPM = 140;
export const SYSTOLE_MS = 60_000 / AROUSED_THUMP_BPM;
// The second sound follows the first by the same gap at every rate; only the pause grows.
export const LUB_TO_DUB_MS = SYSTOLE_MS;
export const HEARTBEAT_PERIOD_MS = 3_000;
export const LEAD_IN_MS = 2_000;
export const PULSE_TOTAL_MS = 400;
export const ENVELOPE = { attackMs: 90, holdMs: 60, decayLubMs: 250, decayDubMs: 250, peakLub: 1, peakDub: 0.55 } as const;
export const SUBTLE_PULSE = 0.3;
const MIN_DECAY_MS = 100;

export type Beat = 'lub' | 'dub';
export type BeatListener = (beat: Beat) => void;

let periodMs = HEARTBEAT_PERIOD_MS;
const gapMs = LUB_TO_DUB_MS;
const listeners = new Set<BeatListener>();
let beating = false;
let nextBeat: ReturnType<typeof setTimeout> | null = null;
let nextDub: ReturnType<typeof setTimeout> | null = null;

function tell(beat: Beat): void {
  for (const listener of [...listeners]) {
    try {
      listener(beat);
    } catch {
      // One faulty listener must not silence the others.
    }
  }
}

function beat(): void {
  if (!beating) return;
  nextDub = setTimeout(() => {
    nextDub = null;
    if (beating) tell('dub');
  }, gapMs);
  nextBeat = setTimeout(beat, periodMs);
  tell('lub');
}

export function startHeartbeat(): void {
  if (beating) return;
  beating = true;
  nextBeat = setTimeout(beat, LEAD_IN_MS);
}

export function stopHeartbeat(): void {
  beating = false;
  if (nextBeat) clearTimeout(nextBeat);
  if (nextDub) clearTimeout(nextDub);
  nextBeat = null;
  nextDub = null;
}

export function isBeating(): boolean {
  return beating;
}

/** A beat already scheduled keeps its time; the new period applies from the one after. */
export function setHeartRate(bpm: number): void {
  const clamped = Math.min(AROUSED_BPM, Math.max(RESTING_BPM, bpm));
  periodMs = 60_000 / clamped;
}

export function getBeatTiming(): { periodMs: number; gapMs: number } {
  return { periodMs, gapMs };
}

export function subscribe(listener: BeatListener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** The visual pulse of one sound: the decay shortens when the beats crowd together. */
export function envelopeFor(beat: Beat): { peak: number; decayMs: number } {
  const peak = beat === 'lub' ? ENVELOPE.peakLub : ENVELOPE.peakDub;
  const nominal = beat === 'lub' ? ENVELOPE.decayLubMs : ENVELOPE.decayDubMs;
  const available = beat === 'lub' ? periodMs : periodMs - gapMs;
  const decayMs = Math.min(nominal, Math.max(MIN_DECAY_MS, available - ENVELOPE.attackMs - ENVELOPE.holdMs));
  return { peak, decayMs };
}
