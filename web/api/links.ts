import { ApiError, apiPath, request } from './request.ts';
import { answerOf, count, key, list, oneOf, or, shape, text, type Read } from './answer.ts';

// Invitation links: a member issues one for an identity or a circle; whoever opens it sees
// a preview without signing in and redeems it as one of their own identities.

export type LinkTarget = 'identity' | 'circle';

/** Where a visitor came from, as the backend counts visits and store referrals. */
export type LinkPlatform = 'ios' | 'android' | 'other';

export type IssueLinkRequest =
  | { target: 'identity'; identityId: string }
  | { target: 'circle'; identityId: string; circleId: string };

/** What the backend gives back for an issued link; only `url` is shown and shared. */
export const readIssuedLink = shape({
  // A link without an address would be shared as the word "undefined".
  url: key(text),
  id: text,
  token: text,
});

export type IssuedLink = Read<typeof readIssuedLink>;

/** The member's links, each once. */
export const readLinks = list(shape({ id: key(text), url: text, token: text }));

/** An invitation link's preview: who invites, and to which circle for a circle link. */
export const readLinkPreview = shape({
  target: or(oneOf(['identity', 'circle'] as const), 'identity'),
  /** The inviting identity. */
  name: or(text, ''),
  imageUrl: text,
  /** The inviting identity's id, when the backend names it: the seed of its picture. */
  identityId: text,
  circleName: text,
  circleType: text,
  /** Null when the backend names no count: a circle of "0 people" would be a count it never gave. */
  circleMemberCount: count,
});

export type LinkPreview = Read<typeof readLinkPreview>;

/** `failed`, `already`, or anything else for a redemption that took. */
export const readRedemption = shape({
  status: or(text, ''),
  code: text,
  error: text,
  name: text,
  circleId: text,
  connectionId: text,
});

export type RedemptionResult = Read<typeof readRedemption>;

/** A link the backend kept for this device: without its token it is none. */
export const readClaimedLink = shape({ token: key(text) });
export type ClaimedLink = Read<typeof readClaimedLink>;

export function toLinkPreview(answer: unknown): LinkPreview {
  return answerOf(readLinkPreview, answer, 'a link preview');
}

export function toRedemptionResult(answer: unknown): RedemptionResult {
  // Without a record there is no status to read, and no answer to count as a success.
  return answerOf(readRedemption, answer, 'a redemption');
}

export async function issueLink(token: string, link: IssueLinkRequest): Promise<IssuedLink> {
  return answerOf(readIssuedLink, await request('/api/mobile/links', { method: 'POST', token, body: link }), 'an issued link');
}

export async function fetchLinks(token: string): Promise<Array<Read<typeof readLinks>[number]>> {
  return readLinks(await request('/api/mobile/links', { token }));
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
  return readClaimedLink(await request('/api/mobile/links/claim-pending', { method: 'POST', body: { platform } }));
}

export async function claimReferrerLink(referrer: string): Promise<ClaimedLink | null> {
  return readClaimedLink(await request('/api/mobile/links/claim-referrer', { method: 'POST', body: { referrer } }));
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
