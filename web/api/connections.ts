import { countOf, fieldsOf, recordOf, recordsOf, recordsWithIds, textOf } from './answer.ts';
import { mapEncounter, type Encounter } from './encounters.ts';
import { pageOf, withQuery, type Page, type RawPage } from './query.ts';
import { apiPath, request, utcInstant, utcInstantOrNull } from './request.ts';

export type ConnectionStatus = 'Pending' | 'Accepted' | 'Blocked';
export type LocationSharing = 'None' | 'Approximate' | 'Precise';

export interface ConnectionIdentity {
  id: string;
  nickname: string;
  imageUrl?: string | null;
}

export interface ConnectionTag {
  connectionEventId: string;
  playerId: string;
  identityId: string | null;
  identityName?: string;
  taggedAt: string;
}

export interface ConnectionSharing {
  location: LocationSharing;
  locationAnyIdentity: boolean;
}

/** The lasting link between two members, as this member sees it. */
export interface Connection {
  id: string;
  status: ConnectionStatus;
  initiatedByMe: boolean;
  blockedByMe: boolean;
  otherPlayerId: string;
  other?: ConnectionIdentity;
  createdUtc: string;
  updatedUtc: string;
  sharedCircles?: Array<{ id: string; name: string }>;
  encounters?: { pendingForMe: number; confirmedRealWorld: number };
  tags?: ConnectionTag[] | null;
  sharing?: ConnectionSharing;
}

export interface TrustSummary {
  confirmedRealWorld: number;
  confirmedVirtual: number;
  circles: number;
  pendingForThem: number;
  firstConfirmedUtc: string | null;
  lastConfirmedUtc: string | null;
}

export interface ConnectionEncounters extends Page<Encounter> {
  trust: TrustSummary;
}

export interface ConnectionQuery {
  status?: ConnectionStatus;
  circle?: string;
  after?: string;
  limit?: number;
}

// One odd entry in a list the screens walk (a circle, a tag) would otherwise take the whole screen down.
function circlesOf(value: unknown): Array<{ id: string; name: string }> | undefined {
  if (!Array.isArray(value)) return undefined;
  return recordsWithIds(value).map((circle) => ({ id: textOf(circle, 'id') ?? '', name: textOf(circle, 'name') ?? '' }));
}

export function mapConnection(raw: Connection): Connection {
  const { sharedCircles: _circles, ...rest } = raw;
  const sharedCircles = circlesOf(raw.sharedCircles);
  const mapped: Connection = { ...rest, ...(sharedCircles ? { sharedCircles } : {}), createdUtc: utcInstant(raw.createdUtc), updatedUtc: utcInstant(raw.updatedUtc) };
  if (Array.isArray(raw.tags)) mapped.tags = recordsOf(raw.tags).flatMap(tagOf);
  return mapped;
}

/** One step's tag, field by field; a tag that names no step belongs to none and is left out. */
function tagOf(tag: Record<string, unknown>): ConnectionTag[] {
  const connectionEventId = textOf(tag, 'connectionEventId');
  if (!connectionEventId) return [];
  const identityName = textOf(tag, 'identityName');
  return [
    {
      connectionEventId,
      playerId: textOf(tag, 'playerId') ?? '',
      identityId: textOf(tag, 'identityId'),
      ...(identityName ? { identityName } : {}),
      taggedAt: utcInstantOrNull(textOf(tag, 'taggedAt')) ?? '',
    },
  ];
}

export async function fetchConnections(token: string, query: ConnectionQuery = {}): Promise<Page<Connection>> {
  const path = withQuery('/api/mobile/connections', { status: query.status, circle: query.circle, after: query.after, limit: query.limit });
  return pageOf(await request<RawPage<Connection>>(path, { token }), mapConnection);
}

export async function fetchConnection(token: string, id: string): Promise<Connection> {
  return mapConnection(recordOf<Connection>(await request(apiPath`/api/mobile/connections/${id}`, { token }), 'a connection'));
}

export async function requestConnection(token: string, targetPlayerId: string, identityId: string): Promise<Connection> {
  const answer = await request('/api/mobile/connections/request', { method: 'POST', token, body: { targetPlayerId, identityId } });
  return mapConnection(recordOf<Connection>(answer, 'a connection'));
}

export async function acceptConnection(token: string, id: string, identityId: string): Promise<Connection> {
  const answer = await request(apiPath`/api/mobile/connections/${id}/accept`, { method: 'POST', token, body: { identityId } });
  return mapConnection(recordOf<Connection>(answer, 'a connection'));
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
  return recordOf<ConnectionSharing>(await request(apiPath`/api/mobile/connections/${id}/sharing`, { method: 'POST', token, body }), 'the sharing settings');
}

export async function fetchConnectionEncounters(token: string, id: string, after?: string): Promise<ConnectionEncounters> {
  const raw = await request<RawPage<Encounter> & { trust: TrustSummary }>(
    withQuery(apiPath`/api/mobile/connections/${id}/encounters`, { after }),
    { token },
  );
  const trust = fieldsOf(raw?.trust);
  return {
    ...pageOf(raw, mapEncounter),
    trust: {
      confirmedRealWorld: countOf(trust.confirmedRealWorld) ?? 0,
      confirmedVirtual: countOf(trust.confirmedVirtual) ?? 0,
      circles: countOf(trust.circles) ?? 0,
      pendingForThem: countOf(trust.pendingForThem) ?? 0,
      firstConfirmedUtc: utcInstantOrNull(textOf(trust, 'firstConfirmedUtc')),
      lastConfirmedUtc: utcInstantOrNull(textOf(trust, 'lastConfirmedUtc')),
    },
  };
}
