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
import { mergeKeys, PINNED_BARCODE_KEYS, readKeyEntries, type BarcodeKeyEntry } from './keySet.ts';
import {
  acceptanceKey,
  isQueued,
  mergedQueue,
  newScanEntry,
  queuedBatch,
  readStoredQueue,
  withAccepted,
  withDismissed,
  withRefusal,
  withResults,
  type Refusal,
  type ScanEntry,
} from './queue.ts';
import type { BarcodeKeySet, BarcodeVerification, VerifiedBarcode } from './verify.ts';
import { t } from '../i18n/index.ts';
import { useCircles } from '../circles/circles.tsx';
import { useConnections } from '../connections/connections.tsx';
import { useOfflineQueue, type OfflineQueueOptions, type QueueBatch } from '../state/offlineQueue.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { bumpSyncNow, createMemberCache } from '../platform/storage.ts';

export type { ScanEntry } from './queue.ts';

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

/** The fetched key list is not any member's: it is kept under this player id. */
const KEYS_OWNER = 'global';

const keysCache = createMemberCache<BarcodeKeyEntry[]>('barcode-keys');

const BarcodesContext = createContext<BarcodesStore | null>(null);

function toItem(entry: ScanEntry): RedeemItem {
  return { payload: entry.wire, identityId: entry.identityId, acceptedAt: entry.acceptedAt };
}

function settled(results: readonly RedeemResult[]): boolean {
  return results.some((r) => r.status === 'ok' || r.status === 'already');
}

/** The backend's words for a batch it refused as a whole. */
function refusalOf(error: unknown): Refusal {
  return error instanceof ApiError ? { code: error.code ?? null, error: error.serverMessage ?? null } : { code: null, error: null };
}

function codeBatch(
  target: BarcodeTarget,
  redeem: (input: { token: string; items: RedeemItem[] }) => Promise<RedeemResult[]>,
  channel: 'connections' | 'circles',
): QueueBatch<ScanEntry, RedeemResult> {
  return {
    take: (waiting) => queuedBatch(waiting, target),
    send: (token, entries) => redeem({ token, items: entries.map(toItem) }),
    // The member's own action: the list shows what the code made without waiting.
    sent: (results) => {
      if (settled(results)) bumpSyncNow(channel);
    },
  };
}

const CODE_QUEUE = {
  // Each member's queue has a key of its own: scans that have not reached the backend yet must
  // survive another member signing in on the same device and scanning in turn.
  cacheName: 'barcode-queue',
  read: readStoredQueue,
  keyOf: acceptanceKey,
  isWaiting: isQueued,
  merge: mergedQueue,
  batches: [codeBatch('identity', redeemConnections, 'connections'), codeBatch('circle', redeemCircles, 'circles')],
  answered: withResults,
  refused: (items: readonly ScanEntry[], sent: readonly ScanEntry[], error: unknown, at: string) => withRefusal(items, sent, refusalOf(error), at),
} satisfies Omit<OfflineQueueOptions<ScanEntry, RedeemResult>, 'triggers'>;

export function BarcodesProvider({ children }: { children?: ReactNode }) {
  const { playerId, token } = useSocialSession();
  const connections = useConnections();
  const circles = useCircles();
  const [keys, setKeys] = useState<BarcodeKeySet>(PINNED_BARCODE_KEYS);
  // A flush goes again whenever the lists change: their refresh may be what let a code through.
  const queue = useOfflineQueue<ScanEntry, RedeemResult>(playerId, token, { ...CODE_QUEUE, triggers: [connections.items, connections.error, circles.items, circles.error] });

  const keysRef = useRef(keys);
  const playerRef = useRef(playerId);
  const tokenRef = useRef(token);
  keysRef.current = keys;
  playerRef.current = playerId;
  tokenRef.current = token;

  // The last key list fetched stays on the device, for codes scanned offline.
  useEffect(() => {
    if (playerId === null) return undefined;
    let live = true;
    void keysCache
      .load(KEYS_OWNER)
      .catch(() => null)
      .then((stored) => {
        const cached = readKeyEntries(stored);
        if (live && playerRef.current === playerId && cached.length > 0) setKeys((k) => mergeKeys(k, cached));
      });
    return () => {
      live = false;
    };
  }, [playerId]);

  // Each sign-in asks for the current key list; a key the backend has started to use since
  // the last visit is then known offline too.
  useEffect(() => {
    if (playerId === null) return undefined;
    let live = true;
    fetchBarcodeKeys().then(readKeyEntries).then(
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

  // The checker loads with the first code to check: the first screen does without it.
  const verify = useCallback(
    async (wire: string) => (await import('./verify.ts')).verifyBarcode(wire, keysRef.current),
    [],
  );

  const { owner, change } = queue;
  const accept = useCallback(
    (barcode: VerifiedBarcode, identityId: string): ScanEntry => {
      const by = owner();
      if (!by) throw new Error(t('app.barcodes.signInToAccept'));
      const entry = newScanEntry(barcode, identityId);
      change(by, (items) => withAccepted(items, entry));
      return entry;
    },
    [owner, change],
  );

  const dismiss = useCallback(
    (id: string) => {
      const by = owner();
      if (by) change(by, (items) => withDismissed(items, id));
    },
    [owner, change],
  );

  const issue = useCallback(async (target: BarcodeTarget, identityId: string, circleId: string | null) => {
    const bearer = tokenRef.current;
    if (!bearer) throw new Error(t('app.barcodes.signInToShow'));
    return issueBarcode({ token: bearer, target, identityId, circleId });
  }, []);

  const value = useMemo<BarcodesStore>(
    () => ({
      ready: queue.ready,
      queue: queue.items,
      pending: queue.waiting,
      syncing: queue.syncing,
      keys,
      verify,
      accept,
      flush: queue.flush,
      dismiss,
      issue,
    }),
    [queue, keys, verify, accept, dismiss, issue],
  );
  return <BarcodesContext.Provider value={value}>{children}</BarcodesContext.Provider>;
}

export function useBarcodes(): BarcodesStore {
  const store = useContext(BarcodesContext);
  if (!store) throw new Error('useBarcodes must be used inside BarcodesProvider');
  return store;
}
