import { formatMinutesSeconds } from '../api/time.ts';
import type { Handshake, SightingSource } from '../api/proximity.ts';
import type { Peer } from './peers.ts';
import type { QueuedHandshake } from './queue.ts';

type Translate = (key: string) => string;

/** Minutes, ":" and two-digit seconds of the time left, rounded to whole seconds, never below 0. */
export function countdownText(untilMs: number, nowMs: number): string {
  return formatMinutesSeconds(Math.round((untilMs - nowMs) / 1000));
}

/** A peer's handshake: the backend's first, else the answer of the first queued one, else none. */
export function handshakeOf(peer: Peer, handshakes: readonly Handshake[], queue: readonly QueuedHandshake[]): { status: string } | null {
  const listed = handshakes.find((h) => h.otherPlayerId === peer.beacon.playerId);
  if (listed) return listed;
  const queued = queue.find((q) => q.otherPlayerId === peer.beacon.playerId);
  return queued?.result ?? null;
}

export function handshakeStatusText(status: string, t: Translate): string {
  if (status === 'confirmed') return t('app.orvantate.confirmed');
  if (status === 'waiting') return t('app.orvantate.waiting');
  return t('app.orvantate.failed');
}

export function sourceText(source: SightingSource, t: Translate): string {
  if (source === 'ProximityBluetooth') return t('app.orvantate.overBluetooth');
  if (source === 'ProximityWifi') return t('app.orvantate.overWifi');
  return t('app.orvantate.byCode');
}

