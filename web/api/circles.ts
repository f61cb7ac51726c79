import { countOf, fieldsOf, finiteOf, isRecord, recordOf, recordsOf, recordsWithIds, textOf, type Fields } from './answer.ts';
import type { LocationSharing } from './connections.ts';
import { pageOf, withQuery, type Page, type RawPage } from './query.ts';
import { apiPath, request, uploadPicture, utcInstant, utcInstantOrNull } from './request.ts';

export type CircleType = 'Family' | 'FriendGroup' | 'Community' | 'Company' | 'Network' | 'Event' | 'Location' | 'Other';
/** The backend also sends these two, which no form offers. */
export type BackendCircleType = CircleType | 'Clique' | 'ReligiousGroup';
export type CircleVisibility = 'Public' | 'InviteOnly' | 'Hidden';
export type CircleRole = 'Member' | 'Organizer' | 'Owner';
export type SharingLevel = 'Everyone' | 'Connections' | 'Nobody';
export type CombinedType = 'Family' | 'FriendGroup' | 'Network';

export interface CircleIdentity {
  id: string;
  nickname: string;
  imageUrl?: string | null;
}

export interface CircleAddress {
  recipient: string | null;
  line1: string | null;
  line2: string | null;
  postalCode: string | null;
  city: string | null;
  region: string | null;
  countryCode: string | null;
}

export interface CircleGeo {
  latitude: number;
  longitude: number;
  radiusMeters: number;
}

export interface CircleSharing {
  regime: 'Open' | 'SetByCircle' | 'ChosenByMember';
  offered: SharingLevel[];
  circleLevel: SharingLevel;
  choices: SharingLevel[];
  myLevel: SharingLevel;
  location: LocationSharing;
  locationAnyIdentity: boolean;
  allowChat: boolean;
}

export interface Circle {
  id: string;
  name: string;
  imageUrl?: string | null;
  type: BackendCircleType | string;
  typeDescription: string | null;
  visibility: CircleVisibility;
  description: string | null;
  memberCount: number;
  createdUtc: string;
  startsAt: string | null;
  endsAt: string | null;
  isActive: boolean;
  address: CircleAddress | null;
  geo: CircleGeo | null;
  locationJoinThreshold: number;
  ownedByIdentityId: string | null;
  ownedByIdentityName: string | null;
  canManage: boolean;
  /** Absent when the member is not in the circle. */
  myRole?: CircleRole;
  myIdentity?: CircleIdentity;
  joinedUtc: string | null;
  myMembershipId?: string;
  notificationsOffered: boolean;
  myNotifications?: { messages: boolean; calls: boolean };
  introductionsOptIn: boolean;
  sharing?: CircleSharing;
  connectingAvailable?: boolean;
  allowConnecting?: boolean;
  myAllowConnecting?: boolean;
  sharingBy?: 'Owner' | 'Organizers' | 'Members';
}

export interface CircleMember {
  playerId: string;
  identity?: CircleIdentity;
  role: CircleRole;
  isMe: boolean;
  joinedUtc: string;
}

export interface LocationSuggestion {
  circle: Circle;
  count: number;
}

export interface CombinedGroup {
  key: string;
  type: CombinedType;
  anchor: Circle | null;
  circles: Circle[];
  circleCount: number;
  memberCount: number;
}

export interface CombinedMember {
  playerId: string;
  identity?: CircleIdentity;
  joinedUtc: string;
  circles: Array<{ id: string; name: string; own: boolean }>;
}

/** What anyone may see of a circle before joining it; the invitation screens read it. */
export interface CirclePreview {
  id: string;
  name: string;
  startsAt: string | null;
  endsAt: string | null;
  [field: string]: unknown;
}

/** The fields of the circle form; the backend takes them as they stand. */
export type CircleFields = Record<string, unknown>;

export type CircleSharingChange = Partial<{
  visibility: SharingLevel;
  location: LocationSharing;
  locationAnyIdentity: boolean;
  allowChat: boolean;
  allowConnecting: boolean;
}>;

const SHARING_LEVELS: readonly string[] = ['Everyone', 'Connections', 'Nobody'];
const SHARING_REGIMES: readonly string[] = ['Open', 'SetByCircle', 'ChosenByMember'];

function levelOf(value: unknown): SharingLevel | null {
  return typeof value === 'string' && SHARING_LEVELS.includes(value) ? (value as SharingLevel) : null;
}

function levelsOf(value: unknown): SharingLevel[] {
  const levels = Array.isArray(value) ? value.map(levelOf) : [];
  return [...new Set(levels.filter((level): level is SharingLevel => level !== null))];
}

/** What the member may share in the circle; without its regime and levels there is nothing to offer. */
function sharingOf(value: unknown): CircleSharing | undefined {
  if (!isRecord(value)) return undefined;
  const circleLevel = levelOf(value.circleLevel);
  const myLevel = levelOf(value.myLevel);
  const regime = textOf(value, 'regime');
  if (circleLevel === null || myLevel === null || regime === null || !SHARING_REGIMES.includes(regime)) return undefined;
  return {
    ...(value as unknown as CircleSharing),
    regime: regime as CircleSharing['regime'],
    offered: levelsOf(value.offered),
    circleLevel,
    choices: levelsOf(value.choices),
    myLevel,
    locationAnyIdentity: value.locationAnyIdentity === true,
    allowChat: value.allowChat === true,
  };
}

function identityOf(value: unknown): CircleIdentity | undefined {
  if (!isRecord(value)) return undefined;
  const id = textOf(value, 'id');
  return id === null ? undefined : { ...value, id, nickname: textOf(value, 'nickname') ?? '', imageUrl: textOf(value, 'imageUrl') };
}

function addressOf(value: unknown): CircleAddress | null {
  if (!isRecord(value)) return null;
  const part = (name: keyof CircleAddress) => textOf(value, name);
  return {
    recipient: part('recipient'),
    line1: part('line1'),
    line2: part('line2'),
    postalCode: part('postalCode'),
    city: part('city'),
    region: part('region'),
    countryCode: part('countryCode'),
  };
}

function geoOf(value: unknown): CircleGeo | null {
  if (!isRecord(value)) return null;
  const latitude = finiteOf(value.latitude);
  const longitude = finiteOf(value.longitude);
  if (latitude === null || longitude === null) return null;
  // A missing radius stays missing: the circle says it has a place without one.
  return { ...value, latitude, longitude, radiusMeters: finiteOf(value.radiusMeters) as number };
}

/**
 * A circle as the screens read it, field by field: a field of another type reads as missing
 * (no text, no count, off), never as a value a screen would trip over.
 */
export function mapCircle(raw: Circle): Circle {
  const fields = raw as unknown as Fields;
  const role = textOf(fields, 'myRole');
  const identity = identityOf(fields.myIdentity);
  const sharing = sharingOf(fields.sharing);
  const notifications = isRecord(fields.myNotifications)
    ? { messages: fields.myNotifications.messages === true, calls: fields.myNotifications.calls === true }
    : undefined;
  const { myRole: _role, myIdentity: _identity, sharing: _sharing, myNotifications: _notifications, ...rest } = raw;
  return {
    ...rest,
    name: typeof fields.name === 'string' ? fields.name : '',
    imageUrl: textOf(fields, 'imageUrl'),
    type: textOf(fields, 'type') ?? '',
    typeDescription: textOf(fields, 'typeDescription'),
    visibility: (textOf(fields, 'visibility') ?? '') as CircleVisibility,
    description: textOf(fields, 'description'),
    memberCount: countOf(fields.memberCount) ?? 0,
    createdUtc: utcInstant(raw.createdUtc),
    startsAt: utcInstantOrNull(raw.startsAt),
    endsAt: utcInstantOrNull(raw.endsAt),
    isActive: fields.isActive === true,
    address: addressOf(fields.address),
    geo: geoOf(fields.geo),
    locationJoinThreshold: finiteOf(fields.locationJoinThreshold) as number,
    ownedByIdentityId: textOf(fields, 'ownedByIdentityId'),
    ownedByIdentityName: textOf(fields, 'ownedByIdentityName'),
    canManage: fields.canManage === true,
    ...(role === null ? {} : { myRole: role as CircleRole }),
    ...(identity === undefined ? {} : { myIdentity: identity }),
    joinedUtc: utcInstantOrNull(raw.joinedUtc),
    notificationsOffered: fields.notificationsOffered === true,
    ...(notifications === undefined ? {} : { myNotifications: notifications }),
    introductionsOptIn: fields.introductionsOptIn === true,
    ...(sharing === undefined ? {} : { sharing }),
  };
}

export function mapMember(raw: CircleMember): CircleMember {
  const fields = raw as unknown as Fields;
  const identity = identityOf(fields.identity);
  const { identity: _identity, ...rest } = raw;
  return {
    ...rest,
    role: (textOf(fields, 'role') ?? 'Member') as CircleRole,
    isMe: fields.isMe === true,
    ...(identity === undefined ? {} : { identity }),
    joinedUtc: utcInstant(raw.joinedUtc),
  };
}

function mapGroup(raw: CombinedGroup): CombinedGroup {
  const circles = (raw.circles ?? []).map((circle) => mapCircle(recordOf<Circle>(circle, 'a circle')));
  return { ...raw, anchor: raw.anchor ? mapCircle(raw.anchor) : null, circles };
}

function mapCombinedMember(raw: CombinedMember): CombinedMember {
  const fields = raw as unknown as Fields;
  const identity = identityOf(fields.identity);
  const { identity: _identity, ...rest } = raw;
  // The circles the person is in, by name: one without an id or a name says nothing.
  const circles = recordsOf(fields.circles).flatMap((circle) => {
    const id = textOf(circle, 'id');
    const name = textOf(circle, 'name');
    return id === null || name === null ? [] : [{ id, name, own: circle.own === true }];
  });
  return { ...rest, ...(identity === undefined ? {} : { identity }), joinedUtc: utcInstant(raw.joinedUtc), circles };
}

async function circleCall(path: string, token: string, method: 'GET' | 'POST' | 'PATCH' | 'DELETE' = 'GET', body?: unknown): Promise<Circle> {
  return mapCircle(recordOf<Circle>(await request(path, { method, token, body }), 'a circle'));
}

export async function fetchCircles(
  token: string,
  query: { type?: string; active?: boolean; after?: string; limit?: number } = {},
): Promise<Page<Circle>> {
  const path = withQuery('/api/mobile/circles', { type: query.type, active: query.active, after: query.after, limit: query.limit });
  return pageOf(await request<RawPage<Circle>>(path, { token }), mapCircle);
}

export async function fetchCircle(token: string, id: string): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}`, token);
}

/** Anonymous: a visitor who is not signed in sees it too. */
export async function fetchCirclePreview(id: string): Promise<CirclePreview> {
  const raw = recordOf<CirclePreview>(await request(apiPath`/api/mobile/circles/${id}/preview`), 'a circle preview');
  return { ...raw, startsAt: utcInstantOrNull(raw.startsAt), endsAt: utcInstantOrNull(raw.endsAt) };
}

export function createCircle(token: string, fields: CircleFields, identityId: string): Promise<Circle> {
  return circleCall('/api/mobile/circles', token, 'POST', { ...fields, identityId });
}

export async function updateCircle(token: string, id: string, changes: CircleFields): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}`, token, 'PATCH', changes);
}

export async function deleteCircle(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}`, { method: 'DELETE', token });
}

/** The picture goes as the multipart part `file`, named `circle.jpg`. */
export async function uploadCircleImage(token: string, id: string, uri: string): Promise<Circle> {
  const answer = await uploadPicture(apiPath`/api/mobile/circles/${id}/image`, { token, uri, fileName: 'circle.jpg' });
  return mapCircle(recordOf<Circle>(answer, 'a circle'));
}

export async function deleteCircleImage(token: string, id: string): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/image`, token, 'DELETE');
}

export async function joinCircle(token: string, id: string, identityId: string): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/join`, token, 'POST', { identityId });
}

export async function leaveCircle(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/leave`, { method: 'POST', token });
}

export async function setCircleIdentity(token: string, id: string, identityId: string): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/identity`, token, 'POST', { identityId });
}

export async function setCircleNotifications(token: string, id: string, messages: boolean, calls: boolean): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/notifications`, token, 'POST', { messages, calls });
}

export async function setCircleSharing(token: string, id: string, changes: CircleSharingChange): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/sharing`, token, 'POST', changes);
}

export async function setCircleIntroductionsOptIn(token: string, id: string, optIn: boolean): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/introductions/opt-in`, token, 'POST', { optIn });
}

export async function fetchCircleMembers(token: string, id: string, page: { after?: string; limit?: number } = {}): Promise<Page<CircleMember>> {
  const path = withQuery(apiPath`/api/mobile/circles/${id}/members`, { after: page.after, limit: page.limit });
  return pageOf(await request<RawPage<CircleMember>>(path, { token }), mapMember, 'playerId');
}

export async function addCircleMember(token: string, id: string, playerId: string, role?: CircleRole | null): Promise<CircleMember> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/members`, {
    method: 'POST',
    token,
    body: { playerId, role: role ?? null },
  });
  return mapMember(recordOf<CircleMember>(answer, 'a member entry'));
}

export async function setCircleMemberRole(token: string, id: string, playerId: string, role: CircleRole): Promise<CircleMember> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/members/${playerId}/role`, {
    method: 'POST',
    token,
    body: { role },
  });
  return mapMember(recordOf<CircleMember>(answer, 'a member entry'));
}

export async function removeCircleMember(token: string, id: string, playerId: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/members/${playerId}`, { method: 'DELETE', token });
}

export async function startCircleChat(token: string, id: string, playerId: string): Promise<{ targetKind: string; targetId: string }> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/chat/${playerId}`, { method: 'POST', token });
  return recordOf<{ targetKind: string; targetId: string }>(answer, 'a conversation');
}

export async function fetchSuggestedCircles(token: string): Promise<LocationSuggestion[]> {
  const raw = await request('/api/mobile/circles/suggested', { token });
  return (Array.isArray(raw) ? raw : []).map((entry) => {
    const suggestion = recordOf<LocationSuggestion>(entry, 'a location-join suggestion');
    // The count goes into a sentence: anything but a number reads as none.
    return { circle: mapCircle(recordOf<Circle>(suggestion.circle, 'a circle')), count: countOf(suggestion.count) ?? 0 };
  });
}

export async function confirmLocationJoin(token: string, id: string, identityId: string): Promise<Circle> {
  return circleCall(apiPath`/api/mobile/circles/${id}/confirm-location-join`, token, 'POST', { identityId });
}

export async function dismissLocationJoin(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/dismiss-location-join`, { method: 'POST', token });
}

export async function fetchCombinedCircles(token: string): Promise<CombinedGroup[]> {
  const raw = await request<{ items?: CombinedGroup[] | null }>('/api/mobile/circles/combined', { token });
  return (raw?.items ?? []).map((group) => mapGroup(recordOf<CombinedGroup>(group, 'a combined group')));
}

export async function fetchCombinedMembers(
  token: string,
  query: { type: CombinedType; anchor?: string; after?: string; limit?: number },
): Promise<Page<CombinedMember>> {
  const path = withQuery('/api/mobile/circles/combined/members', {
    type: query.type,
    anchor: query.anchor,
    after: query.after,
    limit: query.limit,
  });
  return pageOf(await request<RawPage<CombinedMember>>(path, { token }), mapCombinedMember, 'playerId');
}

/** A circle mute as the talk area reads it (the record's `mutes` carry the same shape). */
export interface CircleMute {
  id: string;
  playerId: string;
  forEveryone: boolean;
  byPlayerId: string;
  byName?: string | null;
}

export async function fetchCircleMutes(token: string, circleId: string): Promise<CircleMute[]> {
  const answer = await request(apiPath`/api/mobile/circles/${circleId}/mutes`, { token });
  return recordsWithIds<CircleMute>(Array.isArray(answer) ? answer : fieldsOf(answer).items);
}

export async function muteInCircle(
  token: string,
  circleId: string,
  mute: { playerId: string; identityId: string | null; forEveryone: boolean },
): Promise<void> {
  await request(apiPath`/api/mobile/circles/${circleId}/mutes`, { method: 'POST', token, body: mute });
}

export async function unmuteInCircle(token: string, circleId: string, muteId: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${circleId}/mutes/${muteId}`, { method: 'DELETE', token });
}
