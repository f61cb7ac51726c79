import {
  always,
  answerAbout,
  answerOf,
  count,
  finite,
  flag,
  items,
  key,
  list,
  maybe,
  maybeFlag,
  oneOf,
  optional,
  or,
  reader,
  shape,
  text,
  type Read,
} from './answer.ts';
import { instant } from './instant.ts';
import { LOCATION_LEVELS } from './connections.ts';
import { readPersonIdentity, type PersonIdentity } from './presence.ts';
import { page, withQuery, type Page } from './query.ts';
import { apiPath, request, uploadPicture } from './request.ts';

export type CircleType = 'Family' | 'FriendGroup' | 'Community' | 'Company' | 'Network' | 'Event' | 'Location' | 'Other';
/** The backend also sends these two, which no form offers. */
export type BackendCircleType = CircleType | 'Clique' | 'ReligiousGroup';
export type CircleVisibility = 'Public' | 'InviteOnly' | 'Hidden';
export type CircleRole = 'Member' | 'Organizer' | 'Owner';
export type SharingLevel = 'Everyone' | 'Connections' | 'Nobody';
export type CombinedType = 'Family' | 'FriendGroup' | 'Network';

const ROLES = ['Member', 'Organizer', 'Owner'] as const satisfies readonly CircleRole[];
const VISIBILITIES = ['Public', 'InviteOnly', 'Hidden'] as const satisfies readonly CircleVisibility[];
const SHARING_LEVELS = ['Everyone', 'Connections', 'Nobody'] as const satisfies readonly SharingLevel[];
const level = oneOf(SHARING_LEVELS);
const levels = items(level);

// Every circle in an answer, and every circle kept in the member cache, is read by these shapes:
// a field of another type reads as missing (no text, no count, off, no date), never as a value a
// screen would trip over, and an entry without its id is left out of its list.

/** What the member may share in the circle; without its regime and levels there is nothing to offer. */
export const readCircleSharing = shape({
  regime: key(oneOf(['Open', 'SetByCircle', 'ChosenByMember'] as const)),
  // A level offered twice would stand twice among the choices.
  offered: reader(levels.declared, (value) => [...new Set(levels(value))]),
  circleLevel: key(level),
  choices: reader(levels.declared, (value) => [...new Set(levels(value))]),
  myLevel: key(level),
  /** None while the answer names no level the client knows: no choice shows as made. */
  location: oneOf(LOCATION_LEVELS),
  locationAnyIdentity: flag,
  allowChat: flag,
});

const readAddress = shape({ recipient: text, line1: text, line2: text, postalCode: text, city: text, region: text, countryCode: text });

// A missing radius stays missing: the circle says it has a place without one.
const readGeo = shape({ latitude: key(finite), longitude: key(finite), radiusMeters: finite });

export const readCircle = shape({
  id: key(text),
  name: or(text, ''),
  imageUrl: text,
  /** A `BackendCircleType`, or a type this client does not know yet. */
  type: or(text, ''),
  typeDescription: text,
  visibility: or(oneOf(VISIBILITIES), ''),
  description: text,
  memberCount: or(count, 0),
  createdUtc: or(instant, ''),
  startsAt: instant,
  endsAt: instant,
  isActive: flag,
  address: readAddress,
  geo: readGeo,
  locationJoinThreshold: finite,
  ownedByIdentityId: text,
  ownedByIdentityName: text,
  canManage: flag,
  /** Absent when the member is not in the circle. */
  myRole: maybe(oneOf(ROLES)),
  myIdentity: maybe(readPersonIdentity),
  joinedUtc: instant,
  myMembershipId: maybe(text),
  notificationsOffered: flag,
  myNotifications: maybe(shape({ messages: flag, calls: flag })),
  introductionsOptIn: flag,
  sharing: maybe(readCircleSharing),
  connectingAvailable: maybeFlag,
  allowConnecting: maybeFlag,
  myAllowConnecting: maybeFlag,
  sharingBy: maybe(oneOf(['Owner', 'Organizers', 'Members'] as const)),
});

export type CircleIdentity = PersonIdentity;
export type CircleSharing = Read<typeof readCircleSharing>;
export type CircleAddress = Read<typeof readAddress>;
export type CircleGeo = Read<typeof readGeo>;
export type Circle = Read<typeof readCircle>;

export const readCircleMember = shape({
  playerId: key(text),
  identity: maybe(readPersonIdentity),
  role: or(oneOf(ROLES), 'Member'),
  isMe: flag,
  joinedUtc: or(instant, ''),
});

export type CircleMember = Read<typeof readCircleMember>;

export const readSuggestion = shape({ circle: key(readCircle), count: or(count, 0) });
export type LocationSuggestion = Read<typeof readSuggestion>;

const readSuggestionList = items(readSuggestion);

/**
 * The location-join suggestions: one that does not read (no circle, a circle without its id)
 * is left out. An answer none of whose entries reads is no list of suggestions: it fails as
 * unreadable, and the suggestions shown stay.
 */
export const readSuggestions = reader({ ...readSuggestionList.declared, fallback: undefined }, (value) => {
  const suggestions = readSuggestionList(value);
  return Array.isArray(value) && value.length > 0 && suggestions.length === 0 ? null : suggestions;
});

export const readCombinedGroup = shape({
  key: key(text),
  /** A `CombinedType`, or a kind this client does not know yet. */
  type: key(text),
  anchor: readCircle,
  circles: list(readCircle),
  circleCount: or(count, 0),
  memberCount: or(count, 0),
});

export type CombinedGroup = Read<typeof readCombinedGroup>;

export const readCombinedGroups = always(shape({ items: list(readCombinedGroup, 'key') }));

export const readCombinedMember = shape({
  playerId: key(text),
  identity: maybe(readPersonIdentity),
  joinedUtc: or(instant, ''),
  // The circles the person is in, by name: one without an id or a name says nothing.
  circles: list(shape({ id: key(text), name: key(text), own: flag })),
});

export type CombinedMember = Read<typeof readCombinedMember>;

/** What anyone may see of a circle before joining it; the invitation screens read it. */
export const readCirclePreview = shape({
  id: key(text),
  name: or(text, ''),
  startsAt: instant,
  endsAt: instant,
});

export type CirclePreview = Read<typeof readCirclePreview>;

/** The conversation a circle chat opens: both go into its address. */
export const readCircleChat = shape({ targetKind: key(text), targetId: key(text) });

/** A circle mute as the talk area reads it (the record's `mutes` carry the same shape). */
export const readCircleMute = shape({ id: key(text), playerId: or(text, ''), forEveryone: flag, byPlayerId: or(text, ''), byName: optional(text) });
export type CircleMute = Read<typeof readCircleMute>;

const readMutes = list(readCircleMute);
export const readCircleMutes = reader(readMutes.declared, (value) =>
  readMutes(Array.isArray(value) ? value : (value as { items?: unknown } | null)?.items),
);

/** The fields of the circle form; the backend takes them as they stand. */
export type CircleFields = Record<string, unknown>;

export type CircleSharingChange = Partial<{
  visibility: SharingLevel;
  location: (typeof LOCATION_LEVELS)[number];
  locationAnyIdentity: boolean;
  allowChat: boolean;
  allowConnecting: boolean;
}>;

async function circleCall(path: string, token: string, method: 'GET' | 'POST' | 'PATCH' | 'DELETE' = 'GET', body?: unknown): Promise<Circle> {
  return answerOf(readCircle, await request(path, { method, token, body }), 'a circle');
}

/** A call about the circle `id`, which answers that circle. */
async function callAbout(id: string, path: string, token: string, method: 'GET' | 'POST' | 'PATCH' | 'DELETE' = 'GET', body?: unknown): Promise<Circle> {
  return answerAbout(readCircle, await request(path, { method, token, body }), 'a circle', id);
}

export async function fetchCircles(
  token: string,
  query: { type?: string; active?: boolean; after?: string; limit?: number } = {},
): Promise<Page<Circle>> {
  const path = withQuery('/api/mobile/circles', { type: query.type, active: query.active, after: query.after, limit: query.limit });
  return page(readCircle)(await request(path, { token }));
}

export async function fetchCircle(token: string, id: string): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}`, token);
}

/** Anonymous: a visitor who is not signed in sees it too. */
export async function fetchCirclePreview(id: string): Promise<CirclePreview> {
  return answerOf(readCirclePreview, await request(apiPath`/api/mobile/circles/${id}/preview`), 'a circle preview');
}

export function createCircle(token: string, fields: CircleFields, identityId: string): Promise<Circle> {
  return circleCall('/api/mobile/circles', token, 'POST', { ...fields, identityId });
}

export async function updateCircle(token: string, id: string, changes: CircleFields): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}`, token, 'PATCH', changes);
}

export async function deleteCircle(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}`, { method: 'DELETE', token });
}

/** The picture goes as the multipart part `file`, named `circle.jpg`. */
export async function uploadCircleImage(token: string, id: string, uri: string): Promise<Circle> {
  const answer = await uploadPicture(apiPath`/api/mobile/circles/${id}/image`, { token, uri, fileName: 'circle.jpg' });
  return answerAbout(readCircle, answer, 'a circle', id);
}

export async function deleteCircleImage(token: string, id: string): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/image`, token, 'DELETE');
}

export async function joinCircle(token: string, id: string, identityId: string): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/join`, token, 'POST', { identityId });
}

export async function leaveCircle(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/leave`, { method: 'POST', token });
}

export async function setCircleIdentity(token: string, id: string, identityId: string): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/identity`, token, 'POST', { identityId });
}

export async function setCircleNotifications(token: string, id: string, messages: boolean, calls: boolean): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/notifications`, token, 'POST', { messages, calls });
}

export async function setCircleSharing(token: string, id: string, changes: CircleSharingChange): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/sharing`, token, 'POST', changes);
}

export async function setCircleIntroductionsOptIn(token: string, id: string, optIn: boolean): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/introductions/opt-in`, token, 'POST', { optIn });
}

export async function fetchCircleMembers(token: string, id: string, range: { after?: string; limit?: number } = {}): Promise<Page<CircleMember>> {
  const path = withQuery(apiPath`/api/mobile/circles/${id}/members`, { after: range.after, limit: range.limit });
  return page(readCircleMember, 'playerId')(await request(path, { token }));
}

export async function addCircleMember(token: string, id: string, playerId: string, role?: CircleRole | null): Promise<CircleMember> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/members`, {
    method: 'POST',
    token,
    body: { playerId, role: role ?? null },
  });
  return answerOf(readCircleMember, answer, 'a member entry');
}

export async function setCircleMemberRole(token: string, id: string, playerId: string, role: CircleRole): Promise<CircleMember> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/members/${playerId}/role`, {
    method: 'POST',
    token,
    body: { role },
  });
  return answerOf(readCircleMember, answer, 'a member entry');
}

export async function removeCircleMember(token: string, id: string, playerId: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/members/${playerId}`, { method: 'DELETE', token });
}

export async function startCircleChat(token: string, id: string, playerId: string): Promise<{ targetKind: string; targetId: string }> {
  const answer = await request(apiPath`/api/mobile/circles/${id}/chat/${playerId}`, { method: 'POST', token });
  return answerOf(readCircleChat, answer, 'a conversation');
}

export async function fetchSuggestedCircles(token: string): Promise<LocationSuggestion[]> {
  return answerOf(readSuggestions, await request('/api/mobile/circles/suggested', { token }), 'the location-join suggestions');
}

export async function confirmLocationJoin(token: string, id: string, identityId: string): Promise<Circle> {
  return callAbout(id, apiPath`/api/mobile/circles/${id}/confirm-location-join`, token, 'POST', { identityId });
}

export async function dismissLocationJoin(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${id}/dismiss-location-join`, { method: 'POST', token });
}

export async function fetchCombinedCircles(token: string): Promise<CombinedGroup[]> {
  return readCombinedGroups(await request('/api/mobile/circles/combined', { token })).items;
}

export async function fetchCombinedMembers(
  token: string,
  query: { type: CombinedType | (string & {}); anchor?: string; after?: string; limit?: number },
): Promise<Page<CombinedMember>> {
  const path = withQuery('/api/mobile/circles/combined/members', {
    type: query.type,
    anchor: query.anchor,
    after: query.after,
    limit: query.limit,
  });
  return page(readCombinedMember, 'playerId')(await request(path, { token }));
}

export async function fetchCircleMutes(token: string, circleId: string): Promise<CircleMute[]> {
  return readCircleMutes(await request(apiPath`/api/mobile/circles/${circleId}/mutes`, { token }));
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
