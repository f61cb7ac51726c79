import { countOf, fieldsOf, isRecord, recordOf, recordsOf, recordsWithIds, textOf, type Fields } from './answer.ts';
import { ApiError } from './apiError.ts';
import { mapEncounter, type Encounter } from './encounters.ts';
import { pageOf, withQuery, type Page, type RawPage } from './query.ts';
import { apiPath, request, utcInstantOrNull } from './request.ts';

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

const STATUSES: readonly string[] = ['Pending', 'Accepted', 'Blocked'];
const LOCATION_LEVELS: readonly string[] = ['None', 'Approximate', 'Precise'];

/** The other side; without an id it is nobody the screens could show. */
function otherOf(value: unknown): ConnectionIdentity | undefined {
  const fields = fieldsOf(value);
  const id = textOf(fields, 'id');
  return id === null ? undefined : { id, nickname: textOf(fields, 'nickname') ?? '', imageUrl: textOf(fields, 'imageUrl') };
}

function meetingCountsOf(value: unknown): Connection['encounters'] {
  if (!isRecord(value)) return undefined;
  return { pendingForMe: countOf(value.pendingForMe) ?? 0, confirmedRealWorld: countOf(value.confirmedRealWorld) ?? 0 };
}

/** What this member shares with the connection; a level the client does not know offers no choice. */
function sharingOf(value: unknown): ConnectionSharing | undefined {
  const fields = fieldsOf(value);
  const location = textOf(fields, 'location');
  if (location === null || !LOCATION_LEVELS.includes(location)) return undefined;
  return { location: location as LocationSharing, locationAnyIdentity: fields.locationAnyIdentity === true };
}

/**
 * A connection as the screens read it, field by field: a name, a picture, a count or a time of
 * another type reads as missing, a status the client does not know lists it nowhere.
 */
export function mapConnection(raw: Connection): Connection {
  const fields: Fields = raw as unknown as Fields;
  const status = textOf(fields, 'status');
  const other = otherOf(fields.other);
  const sharedCircles = circlesOf(fields.sharedCircles);
  const encounters = meetingCountsOf(fields.encounters);
  const sharing = sharingOf(fields.sharing);
  return {
    id: textOf(fields, 'id') ?? '',
    status: (status !== null && STATUSES.includes(status) ? status : '') as ConnectionStatus,
    initiatedByMe: fields.initiatedByMe === true,
    blockedByMe: fields.blockedByMe === true,
    otherPlayerId: textOf(fields, 'otherPlayerId') ?? '',
    ...(other ? { other } : {}),
    createdUtc: utcInstantOrNull(textOf(fields, 'createdUtc')) ?? '',
    updatedUtc: utcInstantOrNull(textOf(fields, 'updatedUtc')) ?? '',
    ...(sharedCircles ? { sharedCircles } : {}),
    ...(encounters ? { encounters } : {}),
    ...(Array.isArray(fields.tags) ? { tags: recordsOf(fields.tags).flatMap(tagOf) } : {}),
    ...(sharing ? { sharing } : {}),
  };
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
  const answer = await request(apiPath`/api/mobile/connections/${id}/sharing`, { method: 'POST', token, body });
  const saved = sharingOf(recordOf(answer, 'the sharing settings'));
  if (!saved) throw new ApiError('parse', 'The backend answered the sharing settings without a level');
  return saved;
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
