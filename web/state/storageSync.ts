import { useEffect, useRef } from 'react';
import { onAppActive } from './appState.ts';

export type SyncChannel = 'connections' | 'circles';

/** A list refreshes at most once in this span, however many asks arrive. */
export const SYNC_REFRESH_GAP_MS = 3_000;

type SyncListener = () => void;

const channels: Record<SyncChannel, Set<SyncListener>> = {
  connections: new Set(),
  circles: new Set(),
};

/** Asks every listener of each named channel to run, channel by channel, in the order given. */
export function bumpSync(...names: SyncChannel[]): void {
  for (const name of names) {
    // A snapshot: listeners that register or leave while this runs do not change this round.
    for (const listener of [...channels[name]]) {
      try {
        listener();
      } catch {
        // One faulty listener must not keep the others from refreshing.
      }
    }
  }
}

export function onSync(channel: SyncChannel, listener: SyncListener): () => void {
  const listeners = channels[channel];
  // A wrapper per registration, so that one function registered twice leaves twice.
  const entry: SyncListener = () => listener();
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/**
 * Refreshes a provider's list when the channel is bumped and when the app becomes active,
 * dropping (not deferring) any trigger within SYNC_REFRESH_GAP_MS of the last refresh it
 * started. A failed refresh is ignored: the list on screen stays as it was.
 */
export function useSyncedRefresh(channel: SyncChannel, refresh: () => Promise<unknown>, enabled: boolean): void {
  const latestRefresh = useRef(refresh);
  latestRefresh.current = refresh;
  const lastStartedAt = useRef(0);

  useEffect(() => {
    if (!enabled) return undefined;
    const trigger = (): void => {
      const now = Date.now();
      if (now - lastStartedAt.current < SYNC_REFRESH_GAP_MS) return;
      lastStartedAt.current = now;
      try {
        latestRefresh.current().catch(() => undefined);
      } catch {
        // A refresh that throws before returning its promise counts as a failed refresh.
      }
    };
    const stopSync = onSync(channel, trigger);
    const stopActive = onAppActive(trigger);
    return () => {
      stopSync();
      stopActive();
    };
  }, [channel, enabled]);
}
