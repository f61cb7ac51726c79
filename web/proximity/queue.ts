import { readHandshakeResult, type HandshakeResult, type SightingSource } from '../api/proximity.ts';
import { anyText, items, key, oneOf, or, reader, shape, type Reader } from '../api/answer.ts';

/** One confirmation the member gave; `result` stays null until the backend answered it. */
export interface QueuedHandshake {
  /** The other beacon's id, ":" and the time in ms. */
  id: string;
  mine: string;
  theirs: string;
  source: SightingSource;
  name: string;
  otherPlayerId: string;
  queuedAt: string;
  result: HandshakeResult | null;
}

const readEntry = shape({
  id: key(anyText),
  mine: key(anyText),
  theirs: key(anyText),
  source: key(oneOf(['ProximityCode', 'ProximityBluetooth', 'ProximityWifi'] as const satisfies readonly SightingSource[])),
  name: or(anyText, ''),
  otherPlayerId: key(anyText),
  queuedAt: or(anyText, ''),
  result: readHandshakeResult,
});

/**
 * One stored confirmation. A refusal an earlier version kept as the person's result would
 * stand for them for good: the backend's list of handshakes says what became of it.
 */
export const readQueuedHandshake: Reader<QueuedHandshake | null> = reader(readEntry.declared, (value) => {
  const entry = readEntry(value);
  return entry === null || entry.result?.status === 'failed' ? null : entry;
});

/** A stored queue as it was saved; unreadable entries are left out. */
export const readQueue = items(readQueuedHandshake);

/** Result k answers the k-th sent entry; an entry without a result waits on. */
export function withResults(items: readonly QueuedHandshake[], sent: readonly QueuedHandshake[], results: readonly HandshakeResult[]): readonly QueuedHandshake[] {
  const answers = new Map(sent.flatMap((entry, i) => (results[i] === undefined ? [] : [[entry.id, results[i]] as const])));
  return answers.size === 0 ? items : items.map((e) => (answers.has(e.id) ? { ...e, result: answers.get(e.id) ?? null } : e));
}

/** The queue without entries the backend refused: they are shown once, and the person is free again. */
export function withoutEntries(items: readonly QueuedHandshake[], sent: readonly QueuedHandshake[]): readonly QueuedHandshake[] {
  const gone = new Set(sent.map((e) => e.id));
  return items.filter((e) => !gone.has(e.id));
}
