import { useEffect, useRef } from 'react';
import { onAppActive } from './appState.ts';

export type SyncChannel = 'connections' | 'circles';

/** A list refreshes at most once in this span, however many asks arrive. */
export const SYNC_REFRESH_GAP_MS = 3_000;

/** `asked`: the member's own action wants the list now (not an automatic trigger). */
type SyncListener = (asked: boolean) => void;

const channels: Record<SyncChannel, Set<SyncListener>> = {
  connections: new Set(),
  circles: new Set(),
};

/**
 * Asks every listener of each named channel to run, channel by channel, in the order given.
 * An automatic trigger: a list that refreshed within SYNC_REFRESH_GAP_MS skips it.
 */
export function bumpSync(...names: SyncChannel[]): void {
  notify(names, false);
}

/**
 * Asks for the lists after an action of the member's own (a redeemed link or code, a
 * recorded encounter): the throttle does not apply, so the new record is never left out.
 */
export function bumpSyncNow(...names: SyncChannel[]): void {
  notify(names, true);
}

function notify(names: SyncChannel[], asked: boolean): void {
  for (const name of names) {
    // A snapshot: listeners that register or leave while this runs do not change this round.
    for (const listener of [...channels[name]]) {
      try {
        listener(asked);
      } catch {
        // One faulty listener must not keep the others from refreshing.
      }
    }
  }
}

export function onSync(channel: SyncChannel, listener: SyncListener): () => void {
  const listeners = channels[channel];
  // A wrapper per registration, so that one function registered twice leaves twice.
  const entry: SyncListener = (asked) => listener(asked);
  listeners.add(entry);
  return () => {
    listeners.delete(entry);
  };
}

/**
 * Refreshes a provider's list when the channel is bumped and when the app becomes active,
 * dropping (not deferring) any automatic trigger within SYNC_REFRESH_GAP_MS of the last
 * refresh it started; a member's own ask (`bumpSyncNow`) always runs. A failed refresh is
 * ignored: the list on screen stays as it was.
 */
export function useSyncedRefresh(channel: SyncChannel, refresh: () => Promise<unknown>, enabled: boolean): void {
  const latestRefresh = useRef(refresh);
  latestRefresh.current = refresh;
  const lastStartedAt = useRef(0);

  useEffect(() => {
    if (!enabled) return undefined;
    const trigger = (asked = false): void => {
      const now = Date.now();
      if (!asked && now - lastStartedAt.current < SYNC_REFRESH_GAP_MS) return;
      lastStartedAt.current = now;
      try {
        latestRefresh.current().catch(() => undefined);
      } catch {
        // A refresh that throws before returning its promise counts as a failed refresh.
      }
    };
    const stopSync = onSync(channel, trigger);
    const stopActive = onAppActive(() => trigger(false));
    return () => {
      stopSync();
      stopActive();
    };
  }, [channel, enabled]);
}
