import { fieldsOf, recordsOf, recordsWithIds, textOf } from './answer.ts';
import { withQuery } from './query.ts';
import { apiPath, request, uploadPicture, utcInstantOrNull } from './request.ts';

// The member's identities and the access lists of owned ones, under /api/mobile/identities.

/** An identity as the backend sends it; the store maps it to its own form. */
export interface ServerIdentity {
  id: string;
  nickname: string;
  imageUrl: string | null;
  isDefault: boolean;
  proximityEnabled?: boolean;
  ownerPlayerId: string;
  shared?: boolean;
  isVerified?: boolean;
}

export type AccessKind = 'Employment' | 'Shared';

export interface AccessMember {
  id: string;
  nickname: string | null;
  imageUrl: string | null;
}

export interface AccessEntry {
  playerId: string;
  kind: AccessKind;
  active: boolean;
  grantedUtc: string | null;
  inactiveUtc: string | null;
  member?: AccessMember;
  [field: string]: unknown;
}

export interface IdentityChanges {
  nickname?: string;
  isDefault?: boolean;
  proximityEnabled?: boolean;
}

const flag = (value: unknown): boolean | undefined => (typeof value === 'boolean' ? value : undefined);

/** One backend identity; null for an entry without an id, which nothing could address. */
export function serverIdentity(value: unknown): ServerIdentity | null {
  const fields = fieldsOf(value);
  const id = textOf(fields, 'id');
  if (!id) return null;
  const proximityEnabled = flag(fields.proximityEnabled);
  const shared = flag(fields.shared);
  const isVerified = flag(fields.isVerified);
  return {
    id,
    nickname: textOf(fields, 'nickname') ?? '',
    imageUrl: textOf(fields, 'imageUrl'),
    isDefault: fields.isDefault === true,
    ownerPlayerId: textOf(fields, 'ownerPlayerId') ?? '',
    ...(proximityEnabled === undefined ? {} : { proximityEnabled }),
    ...(shared === undefined ? {} : { shared }),
    ...(isVerified === undefined ? {} : { isVerified }),
  };
}

function identityList(answer: unknown): ServerIdentity[] {
  return recordsWithIds(answer).flatMap((entry) => serverIdentity(entry) ?? []);
}

function accessList(answer: unknown): AccessEntry[] {
  return recordsOf(answer).flatMap((fields) => {
    const playerId = textOf(fields, 'playerId');
    if (!playerId) return [];
    const member = fieldsOf(fields.member);
    const memberId = textOf(member, 'id');
    return [
      {
        ...fields,
        playerId,
        kind: fields.kind === 'Employment' ? 'Employment' : 'Shared',
        active: fields.active === true,
        grantedUtc: utcInstantOrNull(textOf(fields, 'grantedUtc')),
        inactiveUtc: utcInstantOrNull(textOf(fields, 'inactiveUtc')),
        ...(memberId ? { member: { id: memberId, nickname: textOf(member, 'nickname'), imageUrl: textOf(member, 'imageUrl') } } : {}),
      } satisfies AccessEntry,
    ];
  });
}

export async function fetchIdentities(token: string): Promise<ServerIdentity[]> {
  return identityList(await request('/api/mobile/identities', { token }));
}

export async function createIdentity(token: string, nickname: string): Promise<ServerIdentity | null> {
  return serverIdentity(await request('/api/mobile/identities', { method: 'POST', token, body: { nickname } }));
}

/** Sends only the changes given; answers the identity's name and proximity flag as the backend has them. */
export async function updateIdentity(
  token: string,
  id: string,
  changes: IdentityChanges,
): Promise<{ nickname: string | null; proximityEnabled: boolean | null }> {
  const body = Object.fromEntries(Object.entries(changes).filter(([, value]) => value !== undefined));
  const answer = fieldsOf(await request(apiPath`/api/mobile/identities/${id}`, { method: 'PATCH', token, body }));
  return { nickname: textOf(answer, 'nickname'), proximityEnabled: flag(answer.proximityEnabled) ?? null };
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
  const answer = fieldsOf(await uploadPicture(path, { token, uri, fileName: 'profile.jpg' }));
  return { imageUrl: textOf(answer, 'imageUrl'), nickname: textOf(answer, 'nickname') };
}

export async function deleteIdentityImage(token: string, id: string): Promise<{ imageUrl: string | null }> {
  const answer = fieldsOf(await request(apiPath`/api/mobile/identities/${id}/image`, { method: 'DELETE', token }));
  return { imageUrl: textOf(answer, 'imageUrl') };
}

export async function fetchIdentityAccess(token: string, id: string): Promise<AccessEntry[]> {
  return accessList(await request(apiPath`/api/mobile/identities/${id}/access`, { token }));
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
  return accessList(await request(path, { token }));
}
