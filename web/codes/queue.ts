import { anyText, key, list, oneOf, shape, text, type Reader } from '../api/answer.ts';
import type { RedeemResult } from '../api/barcodes.ts';
import type { BarcodeTarget, VerifiedBarcode } from './verify.ts';

// The member's queue of accepted codes, newest first, at most one entry per code. An entry is
// queued until the backend answers for it; then it keeps the backend's status and ids.

export const QUEUED = 'queued';
/** Entries of one target sent in one redeem call. */
export const BATCH_SIZE = 50;

export interface ScanEntry {
  /** The code's id. */
  id: string;
  wire: string;
  target: BarcodeTarget;
  name: string;
  circleName: string | null;
  thumbnailUri: string | null;
  /** The member's own identity that accepts. */
  identityId: string;
  /** ISO instant of the acceptance. */
  acceptedAt: string;
  /** `queued`, then the backend's status: `ok`, `already`, `failed` (anything else reads as a failure). */
  status: string;
  code: string | null;
  error: string | null;
  connectionId: string | null;
  circleId: string | null;
  resolvedAt: string | null;
}

/** What a whole batch gets when the backend refuses the call itself. */
export interface Refusal {
  code: string | null;
  error: string | null;
}

export function isQueued(entry: ScanEntry): boolean {
  return entry.status === QUEUED;
}

/** One acceptance of one code: a code accepted again is a new acceptance with its own key. */
export function acceptanceKey(entry: Pick<ScanEntry, 'id' | 'acceptedAt'>): string {
  return `${entry.id}@${entry.acceptedAt}`;
}

export function newScanEntry(barcode: VerifiedBarcode, identityId: string, now: Date = new Date()): ScanEntry {
  return {
    id: barcode.id,
    wire: barcode.wire,
    target: barcode.target,
    name: barcode.name,
    circleName: barcode.circleName,
    thumbnailUri: barcode.thumbnailUri,
    identityId,
    acceptedAt: now.toISOString(),
    status: QUEUED,
    code: null,
    error: null,
    connectionId: null,
    circleId: null,
    resolvedAt: null,
  };
}

/** The entry goes to the front; any older entry of the same code, queued or resolved, goes. */
export function withAccepted(queue: readonly ScanEntry[], entry: ScanEntry): ScanEntry[] {
  return [entry, ...queue.filter((other) => other.id !== entry.id)];
}

/** A resolved entry leaves; a queued one stays until the backend has answered for it. */
export function withDismissed(queue: readonly ScanEntry[], id: string): readonly ScanEntry[] {
  const entry = queue.find((e) => e.id === id);
  return entry === undefined || isQueued(entry) ? queue : queue.filter((e) => e.id !== id);
}

/** Up to BATCH_SIZE queued entries of one target, in queue order. */
export function queuedBatch(queue: readonly ScanEntry[], target: BarcodeTarget): ScanEntry[] {
  return queue.filter((e) => e.target === target && isQueued(e)).slice(0, BATCH_SIZE);
}

function resolve(queue: readonly ScanEntry[], batch: readonly ScanEntry[], outcome: (index: number) => Partial<ScanEntry> | null): ScanEntry[] {
  const positions = new Map(batch.map((entry, index) => [acceptanceKey(entry), index]));
  return queue.map((entry) => {
    const index = positions.get(acceptanceKey(entry));
    if (index === undefined || !isQueued(entry)) return entry;
    const change = outcome(index);
    return change === null ? entry : { ...entry, ...change };
  });
}

/**
 * Result k belongs to entry k of the batch; an entry without a result stays queued. Only the
 * very acceptance that was sent takes the result: the same code accepted again meanwhile is
 * a newer entry and stays queued.
 */
export function withResults(
  queue: readonly ScanEntry[],
  batch: readonly ScanEntry[],
  results: readonly RedeemResult[],
  resolvedAt: string,
): ScanEntry[] {
  return resolve(queue, batch, (index) => {
    const result = results[index];
    if (result === undefined) return null;
    return {
      // An answer is an answer: a status that reads as still waiting would send the code forever.
      status: result.status === '' || result.status === QUEUED ? 'failed' : result.status,
      code: result.code,
      error: result.error,
      connectionId: result.connectionId,
      circleId: result.circleId,
      resolvedAt,
    };
  });
}

/** Every entry of a batch the backend refused as a whole fails with the refusal. */
export function withRefusal(queue: readonly ScanEntry[], batch: readonly ScanEntry[], refusal: Refusal, resolvedAt: string): ScanEntry[] {
  return resolve(queue, batch, () => ({ status: 'failed', code: refusal.code, error: refusal.error, resolvedAt }));
}

/** Entries accepted before the stored queue was read go in front of it. */
export function mergedQueue(front: readonly ScanEntry[], stored: readonly ScanEntry[]): ScanEntry[] {
  const seen = new Set(front.map((e) => e.id));
  return [...front, ...stored.filter((e) => !seen.has(e.id))];
}

/** One entry of a stored queue: one without what it is sent with is dropped. */
export const readScanEntry: Reader<ScanEntry | null> = shape({
  id: key(text),
  wire: key(anyText),
  target: key(oneOf(['identity', 'circle'] as const)),
  name: key(anyText),
  circleName: anyText,
  thumbnailUri: anyText,
  identityId: key(anyText),
  acceptedAt: key(anyText),
  status: key(anyText),
  code: anyText,
  error: anyText,
  connectionId: anyText,
  circleId: anyText,
  resolvedAt: anyText,
});

/** The well-formed entries of a stored queue, one per code; anything else in storage is dropped. */
export const readStoredQueue = list(readScanEntry);
