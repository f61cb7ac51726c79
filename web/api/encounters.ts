import { finiteOf, isRecord, recordOf, textOf, type Fields } from './answer.ts';
import { apiPath, request, utcInstant, utcInstantOrNull } from './request.ts';

export type EncounterStatus = 'Pending' | 'Confirmed' | 'Expired' | 'Rejected';
export type PlacePrecision = 'Precise' | 'Coarse';

export interface EncounterPlace {
  precision: PlacePrecision;
  [field: string]: unknown;
}

/** A meeting of the two sides of a connection; a `type` other than `RealWorld` is virtual. */
export interface Encounter {
  id: string;
  type: string;
  status: EncounterStatus | string;
  occurredUtc: string;
  createdUtc: string;
  myConfirmedUtc: string | null;
  theirConfirmedUtc: string | null;
  expiresAt: string;
  circleName?: string;
  togetherSeconds?: number;
  place?: EncounterPlace;
  [field: string]: unknown;
}

export type NewEncounter =
  | { connectionId: string; type: string; circleId: string | null }
  | { connectionId: string; type: string; source: string };

/**
 * A meeting as the screens read it, field by field: a circle name, a time together or a place
 * of another type reads as none, never as a value a sentence would trip over.
 */
export function mapEncounter(raw: Encounter): Encounter {
  const fields: Fields = raw;
  const { circleName: _circle, togetherSeconds: _together, place: _place, ...rest } = raw;
  const circleName = textOf(fields, 'circleName');
  const togetherSeconds = finiteOf(fields.togetherSeconds);
  const place = isRecord(fields.place) && typeof fields.place.precision === 'string' ? (fields.place as EncounterPlace) : null;
  return {
    ...rest,
    type: textOf(fields, 'type') ?? '',
    status: textOf(fields, 'status') ?? '',
    occurredUtc: utcInstant(textOf(fields, 'occurredUtc') ?? ''),
    createdUtc: utcInstant(textOf(fields, 'createdUtc') ?? ''),
    myConfirmedUtc: utcInstantOrNull(textOf(fields, 'myConfirmedUtc')),
    theirConfirmedUtc: utcInstantOrNull(textOf(fields, 'theirConfirmedUtc')),
    ...(circleName === null ? {} : { circleName }),
    ...(togetherSeconds === null ? {} : { togetherSeconds }),
    ...(place === null ? {} : { place }),
  };
}

async function encounterCall(token: string, path: string, method: 'GET' | 'POST' | 'DELETE', body?: unknown): Promise<Encounter> {
  return mapEncounter(recordOf<Encounter>(await request(path, { method, token, body }), 'an encounter'));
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
