import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  issueBarcode,
  fetchBarcodeKeys,
  redeemCircles,
  redeemConnections,
  type BarcodeTarget,
  type IssuedBarcode,
  type RedeemItem,
  type RedeemResult,
} from '../api/barcodes.ts';
import { ApiError } from '../api/request.ts';
import { mergeKeys, PINNED_BARCODE_KEYS, readKeyEntries, type BarcodeKeyEntry } from '../codes/keySet.ts';
import {
  acceptanceKey,
  isQueued,
  mergedQueue,
  newScanEntry,
  pendingCount,
  queuedBatch,
  readStoredQueue,
  withAccepted,
  withDismissed,
  withRefusal,
  withResults,
  type Refusal,
  type ScanEntry,
} from '../codes/queue.ts';
import type { BarcodeKeySet, BarcodeVerification, VerifiedBarcode } from '../codes/verify.ts';
import { t } from '../i18n/index.ts';
import { useAnswerGuard } from './answerGuard.ts';
import { onAppActive } from './appState.ts';
import { useCircles } from './circles.tsx';
import { useConnections } from './connections.tsx';
import { useSocialSession } from './socialSession.ts';
import { bumpSyncNow, createMemberCache } from './storage.ts';

export type { ScanEntry } from '../codes/queue.ts';

export interface BarcodesStore {
  /** True when nobody is signed in or the signed-in player's queue has been read. */
  ready: boolean;
  /** The signed-in player's accepted codes, newest first. */
  queue: readonly ScanEntry[];
  /** How many of them wait for the backend. */
  pending: number;
  syncing: boolean;
  /** The built-in keys merged with those the backend listed. */
  keys: BarcodeKeySet;
  verify(wire: string): Promise<BarcodeVerification>;
  /** Queues a verified code as one of the member's identities; throws when nobody is signed in. */
  accept(barcode: VerifiedBarcode, identityId: string): ScanEntry;
  flush(): Promise<void>;
  /** Removes a resolved entry; a queued one stays. */
  dismiss(id: string): void;
  issue(target: BarcodeTarget, identityId: string, circleId: string | null): Promise<IssuedBarcode>;
}

interface QueueState {
  forPlayer: string | null;
  ready: boolean;
  items: readonly ScanEntry[];
}

const NO_QUEUE: QueueState = { forPlayer: null, ready: false, items: [] };
/** The fetched key list is not any member's: it is kept under this player id. */
const KEYS_OWNER = 'global';

/**
 * Each member's queue has a key of its own: scans that have not reached the backend yet must
 * survive another member signing in on the same device and scanning in turn.
 */
function queueCacheOf(playerId: string) {
  return createMemberCache<unknown>(`barcode-queue.${playerId}`);
}

const keysCache = createMemberCache<BarcodeKeyEntry[]>('barcode-keys');

const BarcodesContext = createContext<BarcodesStore | null>(null);

// Only a backend that answers about the request itself refuses the codes in it: they fail
// for good with its words. Anything else (no connection, a time-out, a backend that stumbles
// or is not there yet, a session or an account to sort out first) leaves them queued for the
// next change.
const REFUSAL_STATUSES = new Set([400, 403, 409, 410, 422]);
const ACCOUNT_CODES = new Set(['account_not_found', 'account_suspended']);

type Failure = { kind: 'retry' } | { kind: 'unanswered' } | { kind: 'refused'; refusal: Refusal };

function classify(error: unknown): Failure {
  if (!(error instanceof ApiError)) return { kind: 'retry' };
  if (error.kind === 'parse') return { kind: 'unanswered' };
  if (error.kind === 'client' && REFUSAL_STATUSES.has(error.status ?? 0) && !ACCOUNT_CODES.has(error.code ?? '')) {
    return { kind: 'refused', refusal: { code: error.code ?? null, error: error.serverMessage ?? null } };
  }
  return { kind: 'retry' };
}

function toItem(entry: ScanEntry): RedeemItem {
  return { payload: entry.wire, identityId: entry.identityId, acceptedAt: entry.acceptedAt };
}

function settled(results: readonly RedeemResult[]): boolean {
  return results.some((r) => r.status === 'ok' || r.status === 'already');
}

const BATCHES: ReadonlyArray<{
  target: BarcodeTarget;
  redeem: (input: { token: string; items: RedeemItem[] }) => Promise<RedeemResult[]>;
  channel: 'connections' | 'circles';
}> = [
  { target: 'identity', redeem: redeemConnections, channel: 'connections' },
  { target: 'circle', redeem: redeemCircles, channel: 'circles' },
];

export function BarcodesProvider({ children }: { children?: ReactNode }) {
  const { playerId, token } = useSocialSession();
  const connections = useConnections();
  const circles = useCircles();
  const [queue, setQueue] = useState<QueueState>(NO_QUEUE);
  const [keys, setKeys] = useState<BarcodeKeySet>(PINNED_BARCODE_KEYS);
  const [syncing, setSyncing] = useState(false);
  // Raised when entries held back may go again (see `heldBack`).
  const [wake, setWake] = useState(0);

  const queueRef = useRef(queue);
  const keysRef = useRef(keys);
  const playerRef = useRef(playerId);
  const tokenRef = useRef(token);
  keysRef.current = keys;
  playerRef.current = playerId;
  tokenRef.current = token;
  // Answers begun for another player or token are dropped.
  const guard = useAnswerGuard(playerId, token);
  const running = useRef(false);
  const askedWhileRunning = useRef(false);
  /**
   * Acceptances the backend was sent but did not answer for (a short results list, an answer
   * that could not be read). The flush's own refresh of the lists changes them, and every
   * such change schedules a flush: without holding these back they would be sent again and
   * again. They go again after a sign-in change, when the app comes back, or when the page
   * is back online (both of which also retry codes a failed call left queued).
   */
  const heldBack = useRef(new Set<string>());

  const commit = useCallback((next: QueueState) => {
    queueRef.current = next;
    setQueue(next);
  }, []);

  /** Applies a change to the queue of `player` only, and stores it once the stored one was read. */
  const change = useCallback(
    (player: string, edit: (items: readonly ScanEntry[]) => readonly ScanEntry[]) => {
      const current = queueRef.current;
      if (playerRef.current !== player || current.forPlayer !== player) return;
      const items = edit(current.items);
      if (items === current.items) return;
      commit({ ...current, items });
      if (current.ready) void queueCacheOf(player).save(player, items).catch(() => undefined);
    },
    [commit],
  );

  useEffect(() => {
    heldBack.current.clear();
    if (playerId === null) {
      commit(NO_QUEUE);
      return undefined;
    }
    commit({ forPlayer: playerId, ready: false, items: [] });
    let live = true;
    void Promise.all([queueCacheOf(playerId).load(playerId).catch(() => null), keysCache.load(KEYS_OWNER).catch(() => null)]).then(
      ([stored, storedKeys]) => {
        if (!live || playerRef.current !== playerId) return;
        const current = queueRef.current;
        const items = mergedQueue(current.items, readStoredQueue(stored));
        commit({ forPlayer: playerId, ready: true, items });
        // Codes accepted before the stored queue was read are stored with it now.
        if (current.items.length > 0) void queueCacheOf(playerId).save(playerId, items).catch(() => undefined);
        const cached = readKeyEntries(storedKeys);
        if (cached.length > 0) setKeys((k) => mergeKeys(k, cached));
      },
    );
    return () => {
      live = false;
    };
  }, [playerId, commit]);

  // Each sign-in asks for the current key list; a key the backend has started to use since
  // the last visit is then known offline too.
  useEffect(() => {
    if (playerId === null) return undefined;
    let live = true;
    fetchBarcodeKeys().then(
      (entries) => {
        if (!live || entries.length === 0) return;
        void keysCache.save(KEYS_OWNER, entries).catch(() => undefined);
        setKeys((k) => mergeKeys(k, entries));
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [playerId]);

  useEffect(() => {
    heldBack.current.clear();
  }, [token]);

  useEffect(() => {
    // Coming back (to the page, or online) is a change too: whatever waits goes again.
    const letGo = () => {
      heldBack.current.clear();
      setWake((n) => n + 1);
    };
    const stopActive = onAppActive(letGo);
    window.addEventListener('online', letGo);
    return () => {
      stopActive();
      window.removeEventListener('online', letGo);
    };
  }, []);

  const flushRef = useRef<() => Promise<void>>(() => Promise.resolve());

  const flush = useCallback(async (): Promise<void> => {
    const player = playerRef.current;
    const bearer = tokenRef.current;
    if (!player || !bearer) return;
    if (running.current) {
      askedWhileRunning.current = true;
      return;
    }
    const start = queueRef.current;
    if (start.forPlayer !== player || !start.items.some((e) => isQueued(e) && !heldBack.current.has(acceptanceKey(e)))) return;
    running.current = true;
    setSyncing(true);
    const ticket = guard.take();
    try {
      for (const { target, redeem, channel } of BATCHES) {
        const batch = queuedBatch(queueRef.current.items, target, heldBack.current);
        if (batch.length === 0) continue;
        let results: RedeemResult[];
        try {
          results = await redeem({ token: bearer, items: batch.map(toItem) });
        } catch (error) {
          if (!ticket.live) return;
          const failure = classify(error);
          if (failure.kind === 'refused') change(player, (items) => withRefusal(items, batch, failure.refusal, new Date().toISOString()));
          if (failure.kind === 'unanswered') for (const entry of batch) heldBack.current.add(acceptanceKey(entry));
          // Whatever went wrong ends this flush; the entries not settled go with a later one.
          return;
        }
        if (!ticket.live) return;
        change(player, (items) => withResults(items, batch, results, new Date().toISOString()));
        for (const entry of batch.slice(results.length)) heldBack.current.add(acceptanceKey(entry));
        // The member's own action: the list shows what the code made without waiting.
        if (settled(results)) bumpSyncNow(channel);
      }
    } finally {
      running.current = false;
      setSyncing(false);
      if (askedWhileRunning.current) {
        askedWhileRunning.current = false;
        setTimeout(() => void flushRef.current(), 0);
      }
    }
  }, [guard, change]);
  flushRef.current = flush;

  const shown = queue.forPlayer !== null && queue.forPlayer === playerId && queue.ready ? queue.items : NO_QUEUE.items;
  const pending = pendingCount(shown);

  // Any change that may let a queued code through schedules a flush on the next turn.
  useEffect(() => {
    if (!playerId || !token || pending === 0) return undefined;
    const timer = setTimeout(() => void flushRef.current(), 0);
    return () => clearTimeout(timer);
  }, [playerId, token, pending, shown, connections.items, connections.error, circles.items, circles.error, wake]);

  // The checker loads with the first code to check: the first screen does without it.
  const verify = useCallback(
    async (wire: string) => (await import('../codes/verify.ts')).verifyBarcode(wire, keysRef.current),
    [],
  );

  const accept = useCallback(
    (barcode: VerifiedBarcode, identityId: string): ScanEntry => {
      const player = playerRef.current;
      if (!player) throw new Error(t('app.barcodes.signInToAccept'));
      const entry = newScanEntry(barcode, identityId);
      change(player, (items) => withAccepted(items, entry));
      return entry;
    },
    [change],
  );

  const dismiss = useCallback(
    (id: string) => {
      const player = playerRef.current;
      if (player) change(player, (items) => withDismissed(items, id));
    },
    [change],
  );

  const issue = useCallback(async (target: BarcodeTarget, identityId: string, circleId: string | null) => {
    const bearer = tokenRef.current;
    if (!bearer) throw new Error(t('app.barcodes.signInToShow'));
    return issueBarcode({ token: bearer, target, identityId, circleId });
  }, []);

  const value = useMemo<BarcodesStore>(
    () => ({
      ready: playerId === null ? true : queue.forPlayer === playerId && queue.ready,
      queue: shown,
      pending,
      syncing,
      keys,
      verify,
      accept,
      flush,
      dismiss,
      issue,
    }),
    [playerId, queue, shown, pending, syncing, keys, verify, accept, flush, dismiss, issue],
  );
  return <BarcodesContext.Provider value={value}>{children}</BarcodesContext.Provider>;
}

export function useBarcodes(): BarcodesStore {
  const store = useContext(BarcodesContext);
  if (!store) throw new Error('useBarcodes must be used inside BarcodesProvider');
  return store;
}
