import { isRecord, recordsWithIds, textOf, type Fields } from './answer.ts';
import { ApiError, apiPath, request, utcInstantOrNull } from './request.ts';

// Proximity sessions: short-lived beacons, and the handshakes two members make by
// confirming that they met.

export type SightingSource = 'ProximityCode' | 'ProximityBluetooth' | 'ProximityWifi';

export interface Handshake {
  handshakeId: string;
  createdUtc: string | null;
  name: string | null;
  /** `waiting`, `confirmed` or `failed`. */
  status: string;
  connectionId: string | null;
  otherPlayerId: string | null;
}

/** The backend's answer to one submitted handshake; `status` is always there. */
export interface HandshakeResult {
  status: string;
  [field: string]: unknown;
}


function payloadOf(answer: unknown, what: string): string {
  const payload = isRecord(answer) ? textOf(answer, 'payload') : null;
  if (payload === null) throw new ApiError('parse', `The backend answered ${what} without its text`);
  return payload;
}

function handshake(fields: Fields): Handshake {
  return {
    handshakeId: textOf(fields, 'handshakeId') ?? '',
    createdUtc: utcInstantOrNull(textOf(fields, 'createdUtc')),
    name: textOf(fields, 'name'),
    status: textOf(fields, 'status') ?? '',
    connectionId: textOf(fields, 'connectionId'),
    otherPlayerId: textOf(fields, 'otherPlayerId'),
  };
}

export async function issueBeacon({ token, identityId, circleId }: { token: string; identityId: string; circleId: string | null }): Promise<string> {
  return payloadOf(await request('/api/mobile/proximity/beacon', { method: 'POST', token, body: { identityId, circleId } }), 'a beacon');
}

export async function submitHandshake({
  token,
  mine,
  theirs,
  source,
}: {
  token: string;
  mine: string;
  theirs: string;
  source: SightingSource;
}): Promise<HandshakeResult> {
  const answer = await request('/api/mobile/encounters/proximity', { method: 'POST', token, body: { mine, theirs, source } });
  if (!isRecord(answer) || typeof answer.status !== 'string') throw new ApiError('parse', 'The backend answered a handshake without its status');
  return answer as HandshakeResult;
}

export async function fetchHandshakes({ token }: { token: string }): Promise<Handshake[]> {
  const answer = await request('/api/mobile/proximity/handshakes', { token });
  return recordsWithIds(answer, 'handshakeId').map(handshake);
}

/** The full beacon text behind an id prefix that a radio heard. */
export async function resolveBeacon({ token, idPrefix }: { token: string; idPrefix: string }): Promise<string> {
  return payloadOf(await request(apiPath`/api/mobile/proximity/beacons/${idPrefix}`, { token }), 'a beacon');
}
