import { always, flag, items, key, list, maybe, maybeFlag, oneOf, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { withQuery } from './query.ts';
import { apiPath, request, uploadPicture } from './request.ts';

// The member's identities and the access lists of owned ones, under /api/mobile/identities.

/** An identity as the backend sends it; the store maps it to its own form. */
export const readServerIdentity = shape({
  id: key(text),
  nickname: or(text, ''),
  imageUrl: text,
  isDefault: flag,
  proximityEnabled: maybeFlag,
  ownerPlayerId: or(text, ''),
  shared: maybeFlag,
  isVerified: maybeFlag,
});

export type ServerIdentity = Read<typeof readServerIdentity>;

export const readIdentities = list(readServerIdentity);

export type AccessKind = 'Employment' | 'Shared';

/** One access period of an owned identity; the history holds several of one member. */
export const readAccessEntry = shape({
  playerId: key(text),
  kind: or(oneOf(['Employment', 'Shared'] as const), 'Shared'),
  active: flag,
  grantedUtc: instant,
  inactiveUtc: instant,
  member: maybe(shape({ id: key(text), nickname: text, imageUrl: text })),
});

export type AccessEntry = Read<typeof readAccessEntry>;
export type AccessMember = NonNullable<AccessEntry['member']>;

export const readAccessList = items(readAccessEntry);

/** What a change of an identity answers: its name and proximity flag as the backend has them. */
export const readIdentityChange = always(shape({ nickname: text, proximityEnabled: or(maybeFlag, null) }));

/** What a picture change answers. */
export const readIdentityImage = always(shape({ imageUrl: text, nickname: text }));

export interface IdentityChanges {
  nickname?: string;
  isDefault?: boolean;
  proximityEnabled?: boolean;
}

export async function fetchIdentities(token: string): Promise<ServerIdentity[]> {
  return readIdentities(await request('/api/mobile/identities', { token }));
}

export async function createIdentity(token: string, nickname: string): Promise<ServerIdentity | null> {
  return readServerIdentity(await request('/api/mobile/identities', { method: 'POST', token, body: { nickname } }));
}

/** Sends only the changes given; answers the identity's name and proximity flag as the backend has them. */
export async function updateIdentity(
  token: string,
  id: string,
  changes: IdentityChanges,
): Promise<{ nickname: string | null; proximityEnabled: boolean | null }> {
  const body = Object.fromEntries(Object.entries(changes).filter(([, value]) => value !== undefined));
  return readIdentityChange(await request(apiPath`/api/mobile/identities/${id}`, { method: 'PATCH', token, body }));
}

export async function deleteIdentity(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/identities/${id}`, { method: 'DELETE', token });
}

/** Uploads the picked picture as `profile.jpg`; no time-out of the ordinary calls applies. */
export async function uploadIdentityImage(
  token: string,
  id: string,
  uri: string,
): Promise<{ imageUrl: string | null; nickname: string | null }> {
  const path = apiPath`/api/mobile/identities/${id}/image`;
  return readIdentityImage(await uploadPicture(path, { token, uri, fileName: 'profile.jpg' }));
}

export async function deleteIdentityImage(token: string, id: string): Promise<{ imageUrl: string | null }> {
  const { imageUrl } = readIdentityImage(await request(apiPath`/api/mobile/identities/${id}/image`, { method: 'DELETE', token }));
  return { imageUrl };
}

export async function fetchIdentityAccess(token: string, id: string): Promise<AccessEntry[]> {
  return readAccessList(await request(apiPath`/api/mobile/identities/${id}/access`, { token }));
}

export async function grantIdentityAccess(token: string, id: string, playerId: string, kind: AccessKind): Promise<void> {
  await request(apiPath`/api/mobile/identities/${id}/access`, { method: 'POST', token, body: { playerId, kind } });
}

export async function revokeIdentityAccess(token: string, id: string, playerId: string): Promise<void> {
  await request(apiPath`/api/mobile/identities/${id}/access/${playerId}`, { method: 'DELETE', token });
}

export async function setIdentityAccessInactive(token: string, id: string, playerId: string, reason?: string | null): Promise<void> {
  await request(apiPath`/api/mobile/identities/${id}/access/${playerId}/inactive`, {
    method: 'POST',
    token,
    body: { reason: reason ?? null },
  });
}

export async function reactivateIdentityAccess(token: string, id: string, playerId: string): Promise<void> {
  await request(apiPath`/api/mobile/identities/${id}/access/${playerId}/reactivate`, { method: 'POST', token });
}

export async function fetchIdentityAccessHistory(token: string, id: string, playerId?: string): Promise<AccessEntry[]> {
  const base = apiPath`/api/mobile/identities/${id}/access/history`;
  const path = withQuery(base, { playerId: playerId || undefined });
  return readAccessList(await request(path, { token }));
}
