import { describe, expect, it } from 'vitest';
import { LOCALES, type LocaleCode } from '../i18n/index.ts';
import {
  cruiseSpeed,
  dragPhase,
  flingVelocity,
  frameSeconds,
  initialVelocity,
  marqueeOrder,
  releaseSpeed,
  restMs,
  stepMotion,
  wrapPhase,
} from './marquee.ts';

/** A repeatable stand-in for Math.random (mulberry32). */
function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 2 ** 32;
  };
}

const SCRIPTS: string[] = ['ar', 'ur', 'hi', 'bn', 'th', 'ja', 'ko', 'zh-Hans', 'zh-Hant', 'ru', 'el'];

function withoutRepeats(row: LocaleCode[], device: LocaleCode): LocaleCode[] {
  return row.filter((code, i) => code !== device || i === 0);
}

describe('marqueeOrder', () => {
  it.each<[LocaleCode, LocaleCode]>([
    ['en', 'en'],
    ['en', 'de'],
    ['ar', 'ja'],
    ['sw', 'ha'],
    ['ru', 'sw'],
  ])('device %s, current %s: own languages first, then the groups, every locale once', (device, current) => {
    for (let seed = 1; seed <= 40; seed += 1) {
      const base = withoutRepeats(marqueeOrder(device, current, seeded(seed)), device);
      expect([...base].sort()).toEqual([...LOCALES].sort());
      expect(base[0]).toBe(device);
      if (current !== device) expect(base[1]).toBe(current);
      const early: LocaleCode[] = base.filter((code) => code === 'sw' || code === 'ha');
      const scripts = base.filter((code) => SCRIPTS.includes(code));
      const rest = base.filter((code) => code !== device && code !== current && !early.includes(code) && !scripts.includes(code));
      const at = (code: LocaleCode) => base.indexOf(code);
      const placedEarly = early.filter((c) => c !== device && c !== current);
      const placedScripts = scripts.filter((c) => c !== device && c !== current);
      // Groups never interleave: every early code before every script, every script before the rest.
      for (const e of placedEarly) for (const s of placedScripts) expect(at(e)).toBeLessThan(at(s));
      for (const s of placedScripts) for (const r of rest) expect(at(s)).toBeLessThan(at(r));
    }
  });

  it('brings the device locale back after every sixth entry, never twice in a row and never at the end', () => {
    for (const [device, current] of [
      ['en', 'en'],
      ['de', 'fr'],
      ['sw', 'sw'],
      ['ha', 'sw'],
    ] as [LocaleCode, LocaleCode][]) {
      for (let seed = 1; seed <= 60; seed += 1) {
        const row = marqueeOrder(device, current, seeded(seed));
        row.forEach((code, i) => {
          if (i > 0) expect(code === device && row[i - 1] === device).toBe(false);
        });
        // The row runs endlessly: its end meets its start, which is the device locale.
        expect(row[row.length - 1]).not.toBe(device);
        const base = withoutRepeats(row, device);
        const expected: LocaleCode[] = [];
        base.forEach((code, i) => {
          expected.push(code);
          const next = base[i + 1];
          if ((i + 1) % 6 === 0 && next !== undefined && code !== device && next !== device) expected.push(device);
        });
        expect(row).toEqual(expected);
      }
    }
  });

  it('shuffles each group uniformly enough that every early order turns up', () => {
    const firsts = new Set<string>();
    for (let seed = 1; seed <= 30; seed += 1) firsts.add(marqueeOrder('en', 'en', seeded(seed))[1] ?? '');
    expect(firsts).toEqual(new Set(['sw', 'ha']));
  });
});

describe('marquee motion', () => {
  it.each([
    [undefined, 0.016],
    [null, 0.016],
    [Number.NaN, 0.016],
    [8, 0.008],
    [50, 0.05],
    [400, 0.05],
  ])('a frame interval of %s ms counts as %s s', (interval, seconds) => {
    expect(frameSeconds(interval)).toBeCloseTo(seconds, 10);
  });

  it('counts a rest the loop chose in full, and only a stall beyond it is cut', () => {
    expect(frameSeconds(46, 45)).toBeCloseTo(0.046, 10);
    expect(frameSeconds(120, 45)).toBeCloseTo(0.095, 10);
  });

  // A period of 1000 points: a velocity of 0.022 periods a second is the cruise of 22 points.
  it.each([
    // phase, velocity, device pixels per point, arousal → rest in ms
    ['cruising, the next step half a pixel ahead', 0.1, 0.022, 1, 0, (0.5 / 22) * 1000 + 1],
    ['cruising, just past a step', 0.10051, 0.022, 1, 0, (0.99 / 22) * 1000 + 1],
    ['cruising on a screen of two device pixels a point', 0.10026, 0.022, 2, 0, (0.98 / 44) * 1000 + 1],
    ['cruising backwards is never steady: it eases', 0.1, -0.022, 1, 0, 0],
    ['the step due within a frame', 0.1 + 0.00049, 0.022, 1, 0, 0],
    ['easing back after a fling', 0.1, 0.03, 1, 0, 0],
    ['at rest', 0.1, 0, 1, 0, 0],
    ['at the aroused cruise a pixel is due every frame', 0.1, 0.15, 1, 1, 0],
    ['the cruise of no arousal while aroused is easing', 0.1, 0.022, 1, 1, 0],
  ])('%s', (_case, phase, velocity, ratio, arousal, rest) => {
    expect(restMs({ phase, velocity }, 1000, arousal, ratio)).toBeCloseTo(rest, 6);
  });

  it('rests no longer than its limit, and not at all before the period is known', () => {
    // Zoomed out to four points a device pixel, the next pixel is 180 ms away.
    expect(restMs({ phase: 0.10201, velocity: 0.022 }, 1000, 0, 0.25)).toBe(100);
    expect(restMs({ phase: 0.1, velocity: 0.022 }, 0, 0, 1)).toBe(0);
    expect(restMs({ phase: 0.1, velocity: 0.022 }, 1000, 0, 0)).toBe(0);
  });

  it('rests until exactly the frame that draws the next pixel, over a whole cruise round', () => {
    // Stepping as the loop does: frames only at the end of each rest, one every 16 ms otherwise.
    const period = 1234.5;
    let motion = { phase: 0.999, velocity: 22 / period };
    let drawn = Math.round(motion.phase * period);
    let still = 0;
    let steps = 0;
    let rested = 0;
    for (let frame = 0; frame < 3000; frame += 1) {
      const elapsed = rested > 0 ? rested : 16;
      motion = stepMotion(motion, frameSeconds(elapsed, rested), period, 0, false);
      const now = Math.round(motion.phase * period);
      if (now === drawn) still += 1;
      else steps += 1;
      drawn = now;
      rested = restMs(motion, period, 0, 1);
    }
    expect(steps).toBeGreaterThan(2900);
    expect(still).toBeLessThanOrEqual(1);
  });

  it.each([
    [0, 22],
    [0.5, 86],
    [1, 150],
    [3, 150],
  ])('cruises at arousal %s with %s points per second', (arousal, speed) => {
    expect(cruiseSpeed(arousal)).toBe(speed);
  });

  it('holds still while held and starts at the cruise once the period is known', () => {
    const motion = { phase: 0.3, velocity: 0.5 };
    expect(stepMotion(motion, 0.016, 1000, 0, true)).toBe(motion);
    expect(initialVelocity(1100)).toBeCloseTo(22 / 1100, 12);
    expect(initialVelocity(0)).toBe(0);
  });

  it('eases the velocity toward the cruise by 1 - e^(-t/0.75) and wraps the phase', () => {
    const period = 1000;
    const start = { phase: 0.99, velocity: 2 };
    const next = stepMotion(start, 0.05, period, 0, false);
    const target = 22 / period;
    const expectedVelocity = 2 + (target - 2) * (1 - Math.exp(-0.05 / 0.75));
    expect(next.velocity).toBeCloseTo(expectedVelocity, 12);
    expect(next.phase).toBeCloseTo(wrapPhase(0.99 + expectedVelocity * 0.05), 12);
    expect(next.phase).toBeGreaterThanOrEqual(0);
    expect(next.phase).toBeLessThan(1);
  });

  it('comes back to the cruise after a backwards fling', () => {
    const period = 2000;
    let motion = { phase: 0.5, velocity: flingVelocity(5000, period) };
    expect(motion.velocity).toBeCloseTo(-2200 / period, 12);
    for (let i = 0; i < 600; i += 1) motion = stepMotion(motion, 0.016, period, 0, false);
    expect(motion.velocity * period).toBeCloseTo(22, 1);
  });

  it.each([
    // phase, dx, period → phase: dragging right pulls the row back, wrapping below 0
    [0.5, 100, 1000, 0.4],
    [0.05, 100, 1000, 0.95],
    [0.95, -100, 1000, 0.05],
    [0.5, 100, 0, 0.5],
  ])('a drag from phase %s by %s points over a period of %s gives phase %s', (phase, dx, period, expected) => {
    expect(dragPhase(phase, dx, period)).toBeCloseTo(expected, 12);
  });

  it.each([
    [600, 1000, -0.6],
    [-600, 1000, 0.6],
    [9000, 1000, -2.2],
    [-9000, 1000, 2.2],
    [600, 0, 0],
  ])('a release at %s points per second over a period of %s leaves velocity %s', (speed, period, velocity) => {
    expect(flingVelocity(speed, period)).toBeCloseTo(velocity, 12);
  });

  it('measures the release speed over the last 100 ms of the drag only', () => {
    const samples = [
      { x: 0, t: 0 },
      { x: 500, t: 50 },
      { x: 510, t: 200 },
      { x: 530, t: 250 },
    ];
    expect(releaseSpeed(samples)).toBeCloseTo(((530 - 510) / 50) * 1000, 9);
    expect(releaseSpeed([{ x: 3, t: 10 }])).toBe(0);
    expect(releaseSpeed([])).toBe(0);
  });

  it.each([
    [0, 0],
    [1, 0],
    [-0.25, 0.75],
    [2.5, 0.5],
  ])('wraps phase %s to %s', (phase, wrapped) => {
    expect(wrapPhase(phase)).toBeCloseTo(wrapped, 12);
  });
});
