import { useEffect, useState } from 'react';

// Haptics, the native sample player and the ambient heartbeat need the native platform;
// the web view offers none of them, so these keep their shape and do nothing.

export function tap(): void {}
export function success(): void {}
export function failure(): void {}
export function pending(): void {}

export const HEARTBEAT_VOLUME = 0.05;

/** Where the platform could feel and hear the heart; this one cannot, so the clock stays still. */
export function useAmbientHeartbeat(_enabled = true): void {}

export function useHeartbeatSound(): void {}

const REDUCE_MOTION = '(prefers-reduced-motion: reduce)';

/** The reduce-motion preference: false until read, then followed on every change. */
export function useReducedMotion(): boolean {
  const [reduced, setReduced] = useState(false);
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return undefined;
    const query = window.matchMedia(REDUCE_MOTION);
    setReduced(query.matches);
    const onChange = (event: MediaQueryListEvent) => setReduced(event.matches);
    query.addEventListener('change', onChange);
    return () => query.removeEventListener('change', onChange);
  }, []);
  return reduced;
}
