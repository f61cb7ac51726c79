import { answerOf, finite, key, maybe, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { apiPath, request } from './request.ts';

export type EncounterStatus = 'Pending' | 'Confirmed' | 'Expired' | 'Rejected';
export type PlacePrecision = 'Precise' | 'Coarse';

/**
 * A meeting of the two sides of a connection, field by field: a circle name, a time together
 * or a place of another type reads as none, never as a value a sentence would trip over. A
 * `type` other than `RealWorld` is virtual.
 */
export const readEncounter = shape({
  id: key(text),
  type: or(text, ''),
  /** An `EncounterStatus`, or a status this client does not know yet. */
  status: or(text, ''),
  occurredUtc: or(instant, ''),
  createdUtc: or(instant, ''),
  myConfirmedUtc: instant,
  theirConfirmedUtc: instant,
  expiresAt: or(instant, ''),
  circleName: maybe(text),
  togetherSeconds: maybe(finite),
  /** The place both kept: `Precise` is the exact spot, any other precision the area. */
  place: maybe(shape({ precision: key(text) })),
  /** The precision this side, or the other, offered to keep. */
  myPlaceOffer: maybe(text),
  theirPlaceOffer: maybe(text),
});

export type Encounter = Read<typeof readEncounter>;
export type EncounterPlace = NonNullable<Encounter['place']>;

export type NewEncounter =
  | { connectionId: string; type: string; circleId: string | null }
  | { connectionId: string; type: string; source: string };

async function encounterCall(token: string, path: string, method: 'GET' | 'POST' | 'DELETE', body?: unknown): Promise<Encounter> {
  return answerOf(readEncounter, await request(path, { method, token, body }), 'an encounter');
}

export function createEncounter(token: string, encounter: NewEncounter): Promise<Encounter> {
  return encounterCall(token, '/api/mobile/encounters', 'POST', encounter);
}

export async function confirmEncounter(token: string, id: string): Promise<Encounter> {
  return encounterCall(token, apiPath`/api/mobile/encounters/${id}/confirm`, 'POST');
}

export async function rejectEncounter(token: string, id: string): Promise<Encounter> {
  return encounterCall(token, apiPath`/api/mobile/encounters/${id}/reject`, 'POST');
}

export async function fetchEncounter(token: string, id: string): Promise<Encounter> {
  return encounterCall(token, apiPath`/api/mobile/encounters/${id}`, 'GET');
}

export async function offerEncounterPlace(
  token: string,
  id: string,
  place: { latitude: number; longitude: number; precision: PlacePrecision },
): Promise<Encounter> {
  return encounterCall(token, apiPath`/api/mobile/encounters/${id}/place`, 'POST', place);
}

export async function withdrawEncounterPlace(token: string, id: string): Promise<Encounter> {
  return encounterCall(token, apiPath`/api/mobile/encounters/${id}/place`, 'DELETE');
}
