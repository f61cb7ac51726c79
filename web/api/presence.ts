import { fieldsOf, finiteOf, isRecord, recordsWithIds, textOf, type Fields } from './answer.ts';
import { request } from './request.ts';

// The member's position for "findable nearby", the people around, and the locations others
// share with the member.

export type PresenceSource = 'Web' | 'Phone';
/** `open`: at start and when findable is switched on; `manual`: a pull to refresh; `background`: a native task. */
export type PresenceReason = 'open' | 'manual' | 'background';
export type SharingLevel = 'Precise' | 'Approximate' | 'None';

export interface PersonIdentity {
  id: string;
  nickname: string;
  imageUrl: string | null;
}

export interface NearbyPerson {
  playerId: string;
  identity: PersonIdentity | null;
  /** `here`, or another band meaning farther. */
  distanceBand: string;
  /** Null when the person is known from a shared circle only. */
  connectionId: string | null;
}

export interface NearbyAnswer {
  items: NearbyPerson[];
  /** The backend holds a position of the member. */
  active: boolean;
}

export interface SharedLocation {
  playerId: string;
  identity: PersonIdentity | null;
  latitude: number | null;
  longitude: number | null;
  accuracyMeters: number | null;
  areaRadiusMeters: number | null;
  level: SharingLevel | string;
  connectionId: string | null;
}

export interface PresenceReport {
  token: string;
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
  source: PresenceSource;
  reason: PresenceReason;
}



export function personIdentity(value: unknown): PersonIdentity | null {
  if (!isRecord(value)) return null;
  const id = textOf(value, 'id');
  if (id === null) return null;
  return { id, nickname: textOf(value, 'nickname') ?? '', imageUrl: textOf(value, 'imageUrl') };
}

// People nearby and the locations shared with the member: one row a player.
function itemsOf(answer: unknown): Fields[] {
  return recordsWithIds(fieldsOf(answer).items, 'playerId');
}

function nearbyPerson(fields: Fields): NearbyPerson {
  return {
    playerId: textOf(fields, 'playerId') ?? '',
    identity: personIdentity(fields.identity),
    distanceBand: textOf(fields, 'distanceBand') ?? '',
    connectionId: textOf(fields, 'connectionId'),
  };
}

function sharedLocation(fields: Fields): SharedLocation {
  return {
    playerId: textOf(fields, 'playerId') ?? '',
    identity: personIdentity(fields.identity),
    latitude: finiteOf(fields.latitude),
    longitude: finiteOf(fields.longitude),
    accuracyMeters: finiteOf(fields.accuracyMeters),
    areaRadiusMeters: finiteOf(fields.areaRadiusMeters),
    level: textOf(fields, 'level') ?? 'None',
    connectionId: textOf(fields, 'connectionId'),
  };
}

export async function reportPresence({ token, latitude, longitude, accuracyMeters, source, reason }: PresenceReport): Promise<unknown> {
  const answer = await request('/api/mobile/presence', {
    method: 'POST',
    token,
    body: { latitude, longitude, accuracyMeters, source, reason },
  });
  return answer ?? null;
}

export async function deletePresence({ token }: { token: string }): Promise<void> {
  await request('/api/mobile/presence', { method: 'DELETE', token });
}

export async function fetchNearby({ token }: { token: string }): Promise<NearbyAnswer> {
  const answer = await request('/api/mobile/presence/nearby', { token });
  return { items: itemsOf(answer).map(nearbyPerson), active: fieldsOf(answer).active === true };
}

export async function fetchSharedLocations({ token }: { token: string }): Promise<SharedLocation[]> {
  return itemsOf(await request('/api/mobile/presence/shared', { token })).map(sharedLocation);
}
