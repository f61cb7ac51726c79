import { answerOf, anyText, key, list, maybe, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { apiPath, request } from './request.ts';

// Proximity sessions: short-lived beacons, and the handshakes two members make by
// confirming that they met.

export type SightingSource = 'ProximityCode' | 'ProximityBluetooth' | 'ProximityWifi';

export const readHandshake = shape({
  handshakeId: key(text),
  createdUtc: instant,
  name: text,
  /** `waiting`, `confirmed` or `failed`. */
  status: or(text, ''),
  connectionId: text,
  otherPlayerId: text,
});

export type Handshake = Read<typeof readHandshake>;

export const readHandshakes = list(readHandshake, 'handshakeId');

/** The backend's answer to one submitted handshake: without its status it says nothing. */
export const readHandshakeResult = shape({ status: key(anyText), connectionId: maybe(text) });
export type HandshakeResult = Read<typeof readHandshakeResult>;

/** A beacon's text: without it there is nothing to show or send. */
export const readBeacon = shape({ payload: key(text) });

export async function issueBeacon({ token, identityId, circleId }: { token: string; identityId: string; circleId: string | null }): Promise<string> {
  return answerOf(readBeacon, await request('/api/mobile/proximity/beacon', { method: 'POST', token, body: { identityId, circleId } }), 'a beacon').payload;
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
  return answerOf(readHandshakeResult, answer, 'a handshake');
}

export async function fetchHandshakes({ token }: { token: string }): Promise<Handshake[]> {
  return readHandshakes(await request('/api/mobile/proximity/handshakes', { token }));
}

/** The full beacon text behind an id prefix that a radio heard. */
export async function resolveBeacon({ token, idPrefix }: { token: string; idPrefix: string }): Promise<string> {
  return answerOf(readBeacon, await request(apiPath`/api/mobile/proximity/beacons/${idPrefix}`, { token }), 'a beacon').payload;
}
