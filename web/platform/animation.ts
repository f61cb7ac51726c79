import { useRef } from 'react';

// A small animated number: screens and the organism share values that animations read
// every frame without re-rendering React. Listeners get each new value synchronously.

export type Easing = (t: number) => number;
export const easeOutCubic: Easing = (t) => 1 - (1 - t) ** 3;
export const easeOutExpo: Easing = (t) => (t >= 1 ? 1 : 1 - 2 ** (-10 * t));
export const linear: Easing = (t) => t;

type Listener = (value: number) => void;

interface Runner {
  cancel(): void;
}

const frame = (cb: (now: number) => void): Runner => {
  if (typeof requestAnimationFrame === 'function') {
    const id = requestAnimationFrame(cb);
    return { cancel: () => cancelAnimationFrame(id) };
  }
  const id = setTimeout(() => cb(Date.now()), 16);
  return { cancel: () => clearTimeout(id) };
};

export class AnimatedValue {
  private value: number;
  private readonly listeners = new Set<Listener>();
  private running: Runner | null = null;

  constructor(initial: number) {
    this.value = initial;
  }

  get(): number {
    return this.value;
  }

  /** Sets the value at once, stopping any animation. */
  set(value: number): void {
    this.stop();
    this.write(value);
  }

  subscribe(listener: Listener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  stop(): void {
    this.running?.cancel();
    this.running = null;
  }

  /** Animates from the current value to `to`; resolves true when it got there, false when stopped. */
  timing(to: number, durationMs: number, easing: Easing = linear): Promise<boolean> {
    this.stop();
    const from = this.value;
    return new Promise((resolve) => {
      let start: number | null = null;
      const step = (now: number) => {
        start ??= now;
        const t = durationMs <= 0 ? 1 : Math.min(1, (now - start) / durationMs);
        this.write(from + (to - from) * easing(t));
        if (t >= 1) {
          this.running = null;
          resolve(true);
        } else {
          this.running = { cancel: () => (schedule.cancel(), resolve(false)) };
          schedule = frame(step);
        }
      };
      let schedule = frame(step);
      this.running = { cancel: () => (schedule.cancel(), resolve(false)) };
    });
  }

  /** A damped spring towards `to`, parameterised like the toolkit's speed and bounciness. */
  spring(to: number, { speed = 12, bounciness = 8 }: { speed?: number; bounciness?: number } = {}): Promise<boolean> {
    this.stop();
    const { stiffness, damping } = springConstants(speed, bounciness);
    let position = this.value;
    let velocity = 0;
    return new Promise((resolve) => {
      let last: number | null = null;
      const step = (now: number) => {
        const dt = Math.min(0.064, last === null ? 1 / 60 : (now - last) / 1000);
        last = now;
        // Semi-implicit Euler in small sub-steps keeps a stiff spring stable.
        for (let i = 0; i < 4; i += 1) {
          const h = dt / 4;
          velocity += (-stiffness * (position - to) - damping * velocity) * h;
          position += velocity * h;
        }
        const settled = Math.abs(position - to) < 0.001 && Math.abs(velocity) < 0.001;
        this.write(settled ? to : position);
        if (settled) {
          this.running = null;
          resolve(true);
        } else {
          schedule = frame(step);
        }
      };
      let schedule = frame(step);
      this.running = { cancel: () => (schedule.cancel(), resolve(false)) };
    });
  }

  private write(value: number): void {
    this.value = value;
    for (const listener of [...this.listeners]) listener(value);
  }
}

// The toolkit's conversion of speed and bounciness into spring constants (origami scale).
export function springConstants(speed: number, bounciness: number): { stiffness: number; damping: number } {
  const normalize = (v: number, start: number, end: number) => (v - start) / (end - start);
  const project = (n: number, start: number, end: number) => start + n * (end - start);
  const b = project(normalize(bounciness / 1.7, 0, 20), 0, 0.8);
  const tension = project(normalize(speed / 1.7, 0, 20), 0.5, 200);
  const noBounce =
    tension <= 18
      ? 0.0007 * tension ** 3 - 0.031 * tension ** 2 + 0.64 * tension + 1.28
      : tension <= 44
        ? 0.000044 * tension ** 3 - 0.006 * tension ** 2 + 0.36 * tension + 2
        : 0.00000045 * tension ** 3 - 0.000332 * tension ** 2 + 0.1078 * tension + 5.84;
  const q = 2 * b - b * b;
  const friction = q * 0.01 + (1 - q) * noBounce;
  return { stiffness: (tension - 30) * 3.62 + 194, damping: (friction - 8) * 3 + 25 };
}

/** An animated number created once per component. */
export function useAnimatedValue(initial: number): AnimatedValue {
  const ref = useRef<AnimatedValue | null>(null);
  ref.current ??= new AnimatedValue(initial);
  return ref.current;
}
