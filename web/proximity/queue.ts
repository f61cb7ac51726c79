import type { HandshakeResult, SightingSource } from '../api/proximity.ts';
import { isRecord } from '../api/answer.ts';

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

const SOURCES: readonly string[] = ['ProximityCode', 'ProximityBluetooth', 'ProximityWifi'];

function entryOf(value: unknown): QueuedHandshake | null {
  if (!isRecord(value)) return null;
  const { id, mine, theirs, source, name, otherPlayerId, queuedAt, result } = value;
  if (typeof id !== 'string' || typeof mine !== 'string' || typeof theirs !== 'string' || typeof source !== 'string' || !SOURCES.includes(source)) return null;
  if (typeof otherPlayerId !== 'string') return null;
  const kept = isRecord(result) && typeof result.status === 'string' ? (result as HandshakeResult) : null;
  // A refusal an earlier version kept as the person's result would stand for them for good:
  // the backend's list of handshakes says what became of it.
  if (kept?.status === 'failed') return null;
  return {
    id,
    mine,
    theirs,
    source: source as SightingSource,
    name: typeof name === 'string' ? name : '',
    otherPlayerId,
    queuedAt: typeof queuedAt === 'string' ? queuedAt : '',
    result: kept,
  };
}

/** A stored queue as it was saved; unreadable entries are left out. */
export function readQueue(stored: unknown): QueuedHandshake[] {
  return Array.isArray(stored) ? stored.map(entryOf).filter((e): e is QueuedHandshake => e !== null) : [];
}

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
