import { useEffect, useReducer } from 'react';
import type { CallSnapshot, VideoCall } from './sdk/types.ts';

/** The latest snapshot of every call of a list, re-rendering whenever any of them moves. */
export function useCallSnapshots(calls: readonly VideoCall[]): CallSnapshot[] {
  const [, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    const stops = calls.map((call) => call.state.subscribe(bump));
    return () => {
      for (const stop of stops) stop();
    };
  }, [calls]);
  return calls.map((call) => call.state.get());
}
