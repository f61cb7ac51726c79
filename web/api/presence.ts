import { always, finite, flag, key, list, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { request } from './request.ts';

// The member's position for "findable nearby", the people around, and the locations others
// share with the member.

export type PresenceSource = 'Web' | 'Phone';
/** `open`: at start and when findable is switched on; `manual`: a pull to refresh; `background`: a native task. */
export type PresenceReason = 'open' | 'manual' | 'background';
export type SharingLevel = 'Precise' | 'Approximate' | 'None';

/** A person's identity as answers name it (nearby, a connection's other side, a circle's members); without an id it is nobody the screens could show. */
export const readPersonIdentity = shape({ id: key(text), nickname: or(text, ''), imageUrl: text });
export type PersonIdentity = Read<typeof readPersonIdentity>;

// People nearby and the locations shared with the member: one row a player.

export const readNearbyPerson = shape({
  playerId: key(text),
  identity: readPersonIdentity,
  /** `here`, or another band meaning farther. */
  distanceBand: or(text, ''),
  /** Null when the person is known from a shared circle only. */
  connectionId: text,
});

export type NearbyPerson = Read<typeof readNearbyPerson>;

/** `active`: the backend holds a position of the member. */
export const readNearby = always(shape({ items: list(readNearbyPerson, 'playerId'), active: flag }));
export type NearbyAnswer = Read<typeof readNearby>;

export const readSharedLocation = shape({
  playerId: key(text),
  identity: readPersonIdentity,
  latitude: finite,
  longitude: finite,
  accuracyMeters: finite,
  areaRadiusMeters: finite,
  /** A `SharingLevel`, or a level this client does not know yet. */
  level: or(text, 'None'),
  connectionId: text,
});

export type SharedLocation = Read<typeof readSharedLocation>;

export const readSharedLocations = always(shape({ items: list(readSharedLocation, 'playerId') }));

/** The backend's word on a position report. */
export const readPresenceReport = shape({ receivedUtc: instant, reason: text });
export type PresenceReportAnswer = Read<typeof readPresenceReport>;

export interface PresenceReport {
  token: string;
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
  source: PresenceSource;
  reason: PresenceReason;
}



export async function reportPresence({ token, latitude, longitude, accuracyMeters, source, reason }: PresenceReport): Promise<PresenceReportAnswer | null> {
  const answer = await request('/api/mobile/presence', {
    method: 'POST',
    token,
    body: { latitude, longitude, accuracyMeters, source, reason },
  });
  return readPresenceReport(answer);
}

export async function deletePresence({ token }: { token: string }): Promise<void> {
  await request('/api/mobile/presence', { method: 'DELETE', token });
}

export async function fetchNearby({ token }: { token: string }): Promise<NearbyAnswer> {
  return readNearby(await request('/api/mobile/presence/nearby', { token }));
}

export async function fetchSharedLocations({ token }: { token: string }): Promise<SharedLocation[]> {
  return readSharedLocations(await request('/api/mobile/presence/shared', { token })).items;
}
