import {
  always,
  answerAbout,
  answerOf,
  count,
  flag,
  items,
  key,
  list,
  maybe,
  oneOf,
  optional,
  or,
  shape,
  text,
  whereList,
  type Read,
} from './answer.ts';
import { instant } from './instant.ts';
import { readEncounter, type Encounter } from './encounters.ts';
import { readPersonIdentity, type PersonIdentity } from './presence.ts';
import { page, withQuery, type Page } from './query.ts';
import { apiPath, request } from './request.ts';

export type ConnectionStatus = 'Pending' | 'Accepted' | 'Blocked';
export type LocationSharing = 'None' | 'Approximate' | 'Precise';

export const LOCATION_LEVELS = ['None', 'Approximate', 'Precise'] as const satisfies readonly LocationSharing[];
const STATUSES = ['Pending', 'Accepted', 'Blocked'] as const satisfies readonly ConnectionStatus[];

// A connection as the screens read it, field by field: a name, a picture, a count or a time of
// another type reads as missing, a status the client does not know lists it nowhere, and one
// odd entry in a list the screens walk (a circle, a tag) is left out rather than taking the
// whole screen down.

/** One step's tag; a tag that names no step belongs to none and is left out. */
export const readConnectionTag = shape({
  connectionEventId: key(text),
  playerId: or(text, ''),
  identityId: text,
  identityName: maybe(text),
  taggedAt: or(instant, ''),
});

/** What this member shares with the connection; a level the client does not know offers no choice. */
export const readConnectionSharing = shape({ location: key(oneOf(LOCATION_LEVELS)), locationAnyIdentity: flag });

/** The lasting link between two members, as this member sees it. */
export const readConnection = shape({
  id: key(text),
  status: or(oneOf(STATUSES), ''),
  initiatedByMe: flag,
  blockedByMe: flag,
  otherPlayerId: or(text, ''),
  other: maybe(readPersonIdentity),
  createdUtc: or(instant, ''),
  updatedUtc: or(instant, ''),
  sharedCircles: maybe(whereList(list(shape({ id: key(text), name: or(text, '') })))),
  encounters: maybe(shape({ pendingForMe: or(count, 0), confirmedRealWorld: or(count, 0) })),
  tags: optional(whereList(items(readConnectionTag))),
  sharing: maybe(readConnectionSharing),
});

export type ConnectionIdentity = PersonIdentity;
export type ConnectionTag = Read<typeof readConnectionTag>;
export type ConnectionSharing = Read<typeof readConnectionSharing>;
export type Connection = Read<typeof readConnection>;

export const readTrustSummary = always(
  shape({
    confirmedRealWorld: or(count, 0),
    confirmedVirtual: or(count, 0),
    circles: or(count, 0),
    pendingForThem: or(count, 0),
    firstConfirmedUtc: instant,
    lastConfirmedUtc: instant,
  }),
);

export type TrustSummary = Read<typeof readTrustSummary>;

/** The meetings of a connection, a page at a time, with what they add up to. */
export const readConnectionEncounters = always(shape({ items: list(readEncounter), nextCursor: text, trust: readTrustSummary }));

export interface ConnectionEncounters extends Page<Encounter> {
  trust: TrustSummary;
}

export interface ConnectionQuery {
  status?: ConnectionStatus;
  circle?: string;
  after?: string;
  limit?: number;
}

export async function fetchConnections(token: string, query: ConnectionQuery = {}): Promise<Page<Connection>> {
  const path = withQuery('/api/mobile/connections', { status: query.status, circle: query.circle, after: query.after, limit: query.limit });
  return page(readConnection)(await request(path, { token }));
}

export async function fetchConnection(token: string, id: string): Promise<Connection> {
  return answerAbout(readConnection, await request(apiPath`/api/mobile/connections/${id}`, { token }), 'a connection', id);
}

export async function requestConnection(token: string, targetPlayerId: string, identityId: string): Promise<Connection> {
  const answer = await request('/api/mobile/connections/request', { method: 'POST', token, body: { targetPlayerId, identityId } });
  return answerOf(readConnection, answer, 'a connection');
}

export async function acceptConnection(token: string, id: string, identityId: string): Promise<Connection> {
  const answer = await request(apiPath`/api/mobile/connections/${id}/accept`, { method: 'POST', token, body: { identityId } });
  return answerAbout(readConnection, answer, 'a connection', id);
}

export async function blockConnection(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/connections/${id}/block`, { method: 'POST', token });
}

export async function removeConnection(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/connections/${id}/remove`, { method: 'POST', token });
}

export async function setConnectionSharing(
  token: string,
  id: string,
  sharing: { identityId: string | null; location: LocationSharing; locationAnyIdentity?: boolean },
): Promise<ConnectionSharing> {
  const body = {
    identityId: sharing.identityId,
    location: sharing.location,
    ...(sharing.locationAnyIdentity === undefined ? {} : { locationAnyIdentity: sharing.locationAnyIdentity }),
  };
  const answer = await request(apiPath`/api/mobile/connections/${id}/sharing`, { method: 'POST', token, body });
  return answerOf(readConnectionSharing, answer, 'the sharing settings');
}

export async function fetchConnectionEncounters(token: string, id: string, after?: string): Promise<ConnectionEncounters> {
  return readConnectionEncounters(await request(withQuery(apiPath`/api/mobile/connections/${id}/encounters`, { after }), { token }));
}
