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

export function withResult(items: readonly QueuedHandshake[], id: string, result: HandshakeResult): readonly QueuedHandshake[] {
  return items.map((e) => (e.id === id ? { ...e, result } : e));
}
