import type { SightingSource } from '../api/proximity.ts';
import type { VerifiedBeacon } from '../codes/verify.ts';

// The people a proximity session has seen. Someone scanned by code stays for the whole
// session; someone only heard by radio turns gone when unheard for a while, and drops out
// after longer.

export const RADIO_GONE_MS = 30_000;
export const RADIO_DROP_MS = 300_000;

export interface PeerRecord {
  beacon: VerifiedBeacon;
  source: SightingSource;
  seenAt: number;
  rssi: number | null;
  /** A transport reported the peer gone. */
  lost: boolean;
  /** Heard by radio at least once this session. */
  radio: boolean;
}

export interface Peer {
  beacon: VerifiedBeacon;
  source: SightingSource;
  seenAt: number;
  rssi: number | null;
  gone: boolean;
}

export interface Sighting {
  source: SightingSource;
  rssi?: number | null;
  lost?: boolean;
}

const isRadio = (source: SightingSource): boolean => source !== 'ProximityCode';

/** The records after one sighting of a verified beacon at `now`, newest first. */
export function withSighting(records: readonly PeerRecord[], beacon: VerifiedBeacon, sighting: Sighting, now: number): readonly PeerRecord[] {
  const old = records.find((r) => r.beacon.playerId === beacon.playerId);
  const others = records.filter((r) => r !== old);
  if (sighting.lost) {
    if (!old) return records;
    // Another transport still hears them: one radio losing them says nothing.
    if (old.source !== sighting.source && now - old.seenAt <= RADIO_GONE_MS) return records;
    return [{ ...old, lost: true, seenAt: Math.min(old.seenAt, now - RADIO_GONE_MS) }, ...others];
  }
  const rssi =
    sighting.rssi !== undefined && sighting.rssi !== null
      ? sighting.rssi
      : sighting.source === 'ProximityBluetooth'
        ? null
        : (old?.rssi ?? null);
  const record: PeerRecord = {
    beacon,
    source: sighting.source,
    seenAt: now,
    rssi,
    lost: false,
    radio: isRadio(sighting.source) || (old?.radio ?? false),
  };
  return [record, ...others];
}

/** The radio records still worth keeping at `tick`. */
export function keptRecords(records: readonly PeerRecord[], tick: number): readonly PeerRecord[] {
  const kept = records.filter((r) => !r.radio || tick - r.seenAt <= RADIO_DROP_MS);
  return kept.length === records.length ? records : kept;
}

/** The peers as shown at `tick`: present ones by signal strength, then gone ones, latest first. */
export function peerList(records: readonly PeerRecord[], tick: number): Peer[] {
  const peers = keptRecords(records, tick).map((r) => ({
    beacon: r.beacon,
    source: r.source,
    seenAt: r.seenAt,
    rssi: r.rssi,
    gone: r.radio && (r.lost || tick - r.seenAt > RADIO_GONE_MS),
  }));
  const present = peers.filter((p) => !p.gone).sort((a, b) => (b.rssi ?? Number.NEGATIVE_INFINITY) - (a.rssi ?? Number.NEGATIVE_INFINITY));
  const gone = peers.filter((p) => p.gone).sort((a, b) => b.seenAt - a.seenAt);
  return [...present, ...gone];
}
