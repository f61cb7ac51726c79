import { ApiError, apiPath, request } from './request.ts';
import { countOf, isRecord, recordOf, textOf } from './answer.ts';

// Invitation links: a member issues one for an identity or a circle; whoever opens it sees
// a preview without signing in and redeems it as one of their own identities.

export type LinkTarget = 'identity' | 'circle';

/** Where a visitor came from, as the backend counts visits and store referrals. */
export type LinkPlatform = 'ios' | 'android' | 'other';

export type IssueLinkRequest =
  | { target: 'identity'; identityId: string }
  | { target: 'circle'; identityId: string; circleId: string };

/** What the backend gives back for an issued link; only `url` is shown and shared. */
export interface IssuedLink {
  url: string;
  id: string | null;
  token: string | null;
}

/** An invitation link's preview: who invites, and to which circle for a circle link. */
export interface LinkPreview {
  target: LinkTarget;
  /** The inviting identity. */
  name: string;
  imageUrl: string | null;
  /** The inviting identity's id, when the backend names it: the seed of its picture. */
  identityId: string | null;
  circleName: string | null;
  circleType: string | null;
  /** 0 when the backend names no count. */
  circleMemberCount: number;
}

/** `failed`, `already`, or anything else for a redemption that took. */
export interface RedemptionResult {
  status: string;
  code: string | null;
  error: string | null;
  name: string | null;
  circleId: string | null;
  connectionId: string | null;
}

export interface ClaimedLink {
  token: string;
  [field: string]: unknown;
}

export function toLinkPreview(answer: unknown): LinkPreview {
  const fields = recordOf(answer, 'a link preview');
  return {
    target: fields.target === 'circle' ? 'circle' : 'identity',
    name: textOf(fields, 'name') ?? '',
    imageUrl: textOf(fields, 'imageUrl'),
    identityId: textOf(fields, 'identityId'),
    circleName: textOf(fields, 'circleName'),
    circleType: textOf(fields, 'circleType'),
    circleMemberCount: countOf(fields.circleMemberCount) ?? 0,
  };
}

export function toRedemptionResult(answer: unknown): RedemptionResult {
  // Without a record there is no status to read, and no answer to count as a success.
  const fields = recordOf(answer, 'a redemption');
  return {
    status: textOf(fields, 'status') ?? '',
    code: textOf(fields, 'code'),
    error: textOf(fields, 'error'),
    name: textOf(fields, 'name'),
    circleId: textOf(fields, 'circleId'),
    connectionId: textOf(fields, 'connectionId'),
  };
}

function toIssuedLink(answer: unknown): IssuedLink {
  const fields = recordOf(answer, 'an issued link');
  const url = textOf(fields, 'url');
  // A link without an address would be shared as the word "undefined".
  if (url === null) throw new ApiError('parse', 'The backend answered an issued link without its address');
  return { url, id: textOf(fields, 'id'), token: textOf(fields, 'token') };
}

function claimed(answer: unknown): ClaimedLink | null {
  return isRecord(answer) && textOf(answer, 'token') !== null ? (answer as ClaimedLink) : null;
}

export async function issueLink(token: string, link: IssueLinkRequest): Promise<IssuedLink> {
  return toIssuedLink(await request('/api/mobile/links', { method: 'POST', token, body: link }));
}

export async function fetchLinks(token: string): Promise<unknown[]> {
  const answer = await request('/api/mobile/links', { token });
  return Array.isArray(answer) ? answer : [];
}

export async function revokeLink(token: string, id: string): Promise<void> {
  await request(apiPath`/api/mobile/links/${id}`, { method: 'DELETE', token });
}

/** Anonymous: a visitor who is not signed in sees who invited them. */
export async function resolveLink(joinToken: string): Promise<LinkPreview> {
  return toLinkPreview(await request(apiPath`/api/mobile/links/resolve/${joinToken}`));
}

export async function redeemLink(token: string, joinToken: string, identityId: string): Promise<RedemptionResult> {
  const answer = await request(apiPath`/api/mobile/links/${joinToken}/redeem`, {
    method: 'POST',
    token,
    body: { identityId },
  });
  return toRedemptionResult(answer);
}

export async function rememberLinkVisit(joinToken: string, platform: LinkPlatform): Promise<void> {
  await request(apiPath`/api/mobile/links/${joinToken}/remember`, { method: 'POST', body: { platform } });
}

export async function claimPendingLink(platform: LinkPlatform): Promise<ClaimedLink | null> {
  return claimed(await request('/api/mobile/links/claim-pending', { method: 'POST', body: { platform } }));
}

export async function claimReferrerLink(referrer: string): Promise<ClaimedLink | null> {
  return claimed(await request('/api/mobile/links/claim-referrer', { method: 'POST', body: { referrer } }));
}

// Refusals of the call rather than of the link: a time-out, a rate limit, a sign-in demand.
const NOT_ABOUT_THE_LINK = new Set([401, 408, 429]);

/**
 * Whether a failed resolve means the link itself is gone: only the backend refusing the
 * token counts. A visitor who is offline for a moment, or a backend that stumbles, must not
 * lose a valid invitation.
 */
export function isLinkGone(error: unknown): boolean {
  if (!(error instanceof ApiError) || error.kind !== 'client') return false;
  // Without a status the client itself refused the token: it cannot be sent as a segment.
  if (error.status === undefined) return true;
  return !NOT_ABOUT_THE_LINK.has(error.status);
}
