import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiError } from '../api/apiError.ts';
import { currentSessionEra, isRetiredToken, liveToken, useAnswerGuard } from './answerGuard.ts';
import { onAppActive } from '../platform/appState.ts';
import { createMemberCache } from '../platform/storage.ts';

/*
 * What a member did offline and the backend has yet to hear: scanned codes, confirmed
 * meetings. Each member's queue is kept on the device under a key of its own, so entries that
 * have not gone yet survive a reload and another member signing in and doing the same. Waiting
 * entries go in batches whenever something changed that may let them through.
 */

/** What a failed send means for the entries it carried. */
export type SendFailure =
  /** No backend could answer (no connection, a time-out): they stay, and go again after a while (see RETRY_FIRST_MS) or at a sign of the network. */
  | 'offline'
  /** The backend cannot take them now (it stumbled, the session or the account is to be sorted out first, too many calls): they stay. */
  | 'later'
  /** The backend took the call and answered nothing readable: they stay, held back until a sign-in, a new token or the page coming back. */
  | 'unanswered'
  /** The backend refused them: they fail for good. */
  | 'refused';

/** Refusals that say nothing about the entries themselves. */
const LATER_STATUSES = new Set([401, 408, 429]);
/** The account's standing, which can change: the entries wait for it. */
const STANDING_CODES = new Set(['account_not_found', 'account_suspended']);

/** The one reading of a failed send, for every queue. */
export function classifySendFailure(error: unknown): SendFailure {
  if (!(error instanceof ApiError)) return 'later';
  switch (error.kind) {
    case 'network':
    case 'timeout':
      return 'offline';
    case 'server':
      return 'later';
    case 'parse':
      return 'unanswered';
    default:
      return LATER_STATUSES.has(error.status ?? 0) || STANDING_CODES.has(error.code ?? '') ? 'later' : 'refused';
  }
}

/**
 * After a send that met no network, waiting entries go again after this long, then after twice
 * as long each further time, up to RETRY_MAX_MS: a browser that never says it is online again
 * (one on a loopback-only network says it is offline for good) must not hold them for good.
 */
export const RETRY_FIRST_MS = 5_000;
export const RETRY_MAX_MS = 60_000;

export function retryDelay(failures: number): number {
  return Math.min(RETRY_FIRST_MS * 2 ** Math.max(0, failures - 1), RETRY_MAX_MS);
}

/**
 * Whose queue a change is for, and in which sign-in session it began: a change that lands once
 * that session has ended (a log-out, a new token) is for a member who has left, and is dropped.
 */
export interface QueueOwner {
  player: string;
  era: number;
}

export interface QueueBatch<E, R> {
  /** Of the waiting entries (queue order), those that go in the next call. */
  take(waiting: readonly E[]): E[];
  /** Sends them; result k answers entry k, and an entry without a result waits on. */
  send(token: string, entries: E[]): Promise<R[]>;
  /** After the answer was put into the queue. */
  sent?(results: readonly R[]): void;
}

export interface OfflineQueueOptions<E, R> {
  /** The member cache of the queue; each member's is kept under `name.playerId`. */
  cacheName: string;
  /** The well-formed entries of a stored queue. */
  read(stored: unknown): E[];
  /** One entry's identity in the queue. */
  keyOf(entry: E): string;
  isWaiting(entry: E): boolean;
  /** The calls of a flush, in order; each goes again while it has waiting entries. */
  batches: ReadonlyArray<QueueBatch<E, R>>;
  /** The queue with the answers put into the entries that were sent. */
  answered(items: readonly E[], sent: readonly E[], results: readonly R[], at: string): readonly E[];
  /** The queue once the backend refused these entries. */
  refused(items: readonly E[], sent: readonly E[], error: unknown, at: string): readonly E[];
  /** Tells the member of a refusal, beyond what the queue shows. */
  onRefused?(sent: readonly E[], error: unknown): void;
  /** Entries made before the stored queue was read, in front of it; by default those of other keys follow. */
  merge?(front: readonly E[], stored: readonly E[]): E[];
  /** After a flush that put anything into the queue. */
  flushed?(): void;
  /** Other state after whose change waiting entries go again (always as many values). */
  triggers: readonly unknown[];
}

export interface OfflineQueue<E> {
  /** True when nobody is signed in or the signed-in member's queue has been read. */
  ready: boolean;
  /** The signed-in member's entries; empty until read and while nobody is signed in. */
  items: readonly E[];
  /** How many of them wait. */
  waiting: number;
  syncing: boolean;
  /** The signed-in member as the owner of the changes an action is about to make; null when nobody is, or their sign-in has ended. */
  owner(): QueueOwner | null;
  /**
   * Changes the queue of `owner`. Nothing changes, on screen or in storage, once the owner's
   * sign-in session has ended. An owner who is no longer the one shown (within that session)
   * has it changed in their stored queue, never on screen.
   */
  change(owner: QueueOwner, edit: (items: readonly E[]) => readonly E[]): void;
  flush(): Promise<void>;
  /** Entries sent outside a flush that did not get through, as `classifySendFailure` read the failure. */
  holdBack(keys: readonly string[], failure: SendFailure): void;
}

interface Loaded<E> {
  forPlayer: string | null;
  ready: boolean;
  items: readonly E[];
}

const NOTHING: Loaded<never> = { forPlayer: null, ready: false, items: [] };

/**
 * One member's offline queue: read when the member signs in, stored after every change, sent
 * on the next turn whenever the member is signed in with waiting entries and the queue, the
 * token or a trigger changed. Entries that did not get through wait: those that met no network
 * go again at the next such change, after a back-off while they wait (`retryDelay`), and when
 * the page or the network comes back; those left unanswered are held back until a sign-in, a
 * new token, the page coming back or the network coming back, instead of going again at every
 * change; those the backend refused fail.
 */
export function useOfflineQueue<E, R>(playerId: string | null, token: string | null, options: OfflineQueueOptions<E, R>): OfflineQueue<E> {
  const [queue, setQueue] = useState<Loaded<E>>(NOTHING);
  const [syncing, setSyncing] = useState(false);
  // Raised when entries held back may go again.
  const [wake, setWake] = useState(0);

  const opts = useRef(options);
  opts.current = options;
  const queueRef = useRef(queue);
  const playerRef = useRef(playerId);
  const tokenRef = useRef(token);
  playerRef.current = playerId;
  tokenRef.current = token;
  // Answers begun for another member or token are dropped.
  const guard = useAnswerGuard(playerId, token);
  const running = useRef(false);
  const askedWhileRunning = useRef(false);
  const heldBack = useRef(new Set<string>());
  // Entries just sent outside a flush into no network: they wait for the back-off, not for the
  // next turn, which the change that queued them would otherwise bring.
  const resting = useRef(new Set<string>());
  const retry = useRef<{ failures: number; timer: ReturnType<typeof setTimeout> | null }>({ failures: 0, timer: null });
  const flushRef = useRef<(options?: { retrying?: boolean }) => Promise<void>>(() => Promise.resolve());

  const stopRetrying = useCallback(() => {
    if (retry.current.timer !== null) clearTimeout(retry.current.timer);
    retry.current = { failures: 0, timer: null };
    resting.current.clear();
  }, []);

  /** No network answered: the waiting entries go again after the next back-off. */
  const retryLater = useCallback(() => {
    const failures = retry.current.failures + 1;
    if (retry.current.timer !== null) clearTimeout(retry.current.timer);
    const timer = setTimeout(() => {
      retry.current.timer = null;
      void flushRef.current({ retrying: true });
    }, retryDelay(failures));
    retry.current = { failures, timer };
  }, []);

  const cacheOf = useCallback((player: string) => createMemberCache<unknown>(`${opts.current.cacheName}.${player}`), []);

  const commit = useCallback((next: Loaded<E>) => {
    queueRef.current = next;
    setQueue(next);
  }, []);

  const owner = useCallback((): QueueOwner | null => {
    const player = playerRef.current;
    // A retired token means the sign-in has ended (a log-out or a refusal under way) while the
    // sign-in store still holds it: the member is leaving, and nothing is queued for them.
    // Signed in without a token is still signed in: that member's entries wait for one.
    return player === null || isRetiredToken(tokenRef.current) ? null : { player, era: currentSessionEra() };
  }, []);

  const change = useCallback(
    ({ player, era }: QueueOwner, edit: (items: readonly E[]) => readonly E[]) => {
      // The member has left (a log-out, a new token): nothing of theirs is written back.
      if (era !== currentSessionEra()) return;
      const { read } = opts.current;
      if (player !== playerRef.current) {
        const cache = cacheOf(player);
        void cache
          .load(player)
          .then((stored) => {
            if (era === currentSessionEra()) return cache.save(player, [...edit(read(stored))]);
            return undefined;
          })
          .catch(() => undefined);
        return;
      }
      const current = queueRef.current;
      if (current.forPlayer !== player) return;
      const items = edit(current.items);
      if (items === current.items) return;
      commit({ ...current, items });
      // Before the stored queue is read, the change is stored with it once it is.
      if (current.ready) void cacheOf(player).save(player, [...items]).catch(() => undefined);
    },
    [cacheOf, commit],
  );

  const letGo = useCallback(() => {
    heldBack.current.clear();
    stopRetrying();
    setWake((n) => n + 1);
  }, [stopRetrying]);

  useEffect(() => {
    heldBack.current.clear();
    stopRetrying();
    if (playerId === null) {
      commit(NOTHING);
      return undefined;
    }
    commit({ forPlayer: playerId, ready: false, items: [] });
    let live = true;
    const era = currentSessionEra();
    void cacheOf(playerId)
      .load(playerId)
      .catch(() => null)
      .then((stored) => {
        if (!live || playerRef.current !== playerId) return;
        const { read, keyOf, merge } = opts.current;
        const front = queueRef.current.items;
        const kept = read(stored);
        const items = merge ? merge(front, kept) : [...front, ...kept.filter((e) => !front.some((f) => keyOf(f) === keyOf(e)))];
        commit({ forPlayer: playerId, ready: true, items });
        // Read after a log-out began, what came before it is not written back for the member.
        if (front.length > 0 && era === currentSessionEra()) void cacheOf(playerId).save(playerId, items).catch(() => undefined);
      });
    return () => {
      live = false;
    };
  }, [playerId, cacheOf, commit, stopRetrying]);

  // A new token is a sign-in too: whatever was held back goes again.
  useEffect(() => {
    heldBack.current.clear();
    stopRetrying();
  }, [token, stopRetrying]);

  useEffect(() => stopRetrying, [stopRetrying]);

  useEffect(() => {
    const stopActive = onAppActive(letGo);
    window.addEventListener('online', letGo);
    return () => {
      stopActive();
      window.removeEventListener('online', letGo);
    };
  }, [letGo]);

  const flush = useCallback(async ({ retrying = false }: { retrying?: boolean } = {}): Promise<void> => {
    const player = playerRef.current;
    const bearer = liveToken(tokenRef);
    if (!player || !bearer) return;
    if (running.current) {
      askedWhileRunning.current = true;
      return;
    }
    if (retrying) resting.current.clear();
    const { keyOf, isWaiting } = opts.current;
    const sendable = (e: E) => isWaiting(e) && !heldBack.current.has(keyOf(e)) && !resting.current.has(keyOf(e));
    const start = queueRef.current;
    if (start.forPlayer !== player || !start.ready || !start.items.some(sendable)) return;
    running.current = true;
    setSyncing(true);
    const ticket = guard.take();
    const writer: QueueOwner = { player, era: currentSessionEra() };
    // Sent once per flush at most, whatever the answer made of it.
    const tried = new Set<string>();
    let changed = false;
    try {
      for (const batch of opts.current.batches) {
        for (;;) {
          const entries = batch.take(queueRef.current.items.filter((e) => sendable(e) && !tried.has(keyOf(e))));
          if (entries.length === 0) break;
          for (const entry of entries) tried.add(keyOf(entry));
          let results: R[];
          try {
            results = await batch.send(bearer, entries);
          } catch (error) {
            if (!ticket.live) return;
            const failure = classifySendFailure(error);
            if (failure === 'refused') {
              change(writer, (items) => opts.current.refused(items, entries, error, new Date().toISOString()));
              opts.current.onRefused?.(entries, error);
              changed = true;
              continue;
            }
            if (failure === 'unanswered') for (const entry of entries) heldBack.current.add(keyOf(entry));
            if (failure === 'offline') retryLater();
            // Whatever else went wrong ends this flush; the entries go with a later one.
            return;
          }
          if (!ticket.live) return;
          // A network answered: whatever rested for the back-off may go with the next change.
          stopRetrying();
          change(writer, (items) => opts.current.answered(items, entries, results, new Date().toISOString()));
          // Sent and not answered for: without holding them back, every change would send them again.
          for (const entry of entries.slice(results.length)) heldBack.current.add(keyOf(entry));
          changed = true;
          batch.sent?.(results);
        }
      }
    } finally {
      running.current = false;
      setSyncing(false);
      if (changed && ticket.live) opts.current.flushed?.();
      if (askedWhileRunning.current) {
        askedWhileRunning.current = false;
        setTimeout(() => void flushRef.current(), 0);
      }
    }
  }, [guard, change, retryLater, stopRetrying]);
  flushRef.current = flush;

  const holdBack = useCallback(
    (keys: readonly string[], failure: SendFailure) => {
      if (failure === 'offline') {
        for (const key of keys) resting.current.add(key);
        retryLater();
      } else for (const key of keys) heldBack.current.add(key);
    },
    [retryLater],
  );

  const shown = queue.forPlayer !== null && queue.forPlayer === playerId && queue.ready ? queue.items : NOTHING.items;
  const waiting = shown.filter((e) => options.isWaiting(e)).length;

  useEffect(() => {
    if (!playerId || !token || waiting === 0) return undefined;
    const timer = setTimeout(() => void flushRef.current(), 0);
    return () => clearTimeout(timer);
    // The triggers are as many values on every render.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [playerId, token, waiting, shown, wake, ...options.triggers]);

  return useMemo(
    () => ({
      ready: playerId === null ? true : queue.forPlayer === playerId && queue.ready,
      items: shown,
      waiting,
      syncing,
      owner,
      change,
      flush: () => flush(),
      holdBack,
    }),
    [playerId, queue, shown, waiting, syncing, owner, change, flush, holdBack],
  );
}
