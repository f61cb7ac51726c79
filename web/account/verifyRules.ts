import type { VerificationRecord } from '../api/verification.ts';
import { isLocalIdentityId, type Identity } from '../state/identityState.ts';

/** The identities that can stand for the real-life member: own ones the backend knows. */
export function eligibleIdentities(identities: readonly Identity[]): Identity[] {
  return identities.filter((identity) => !identity.shared && !isLocalIdentityId(identity.id));
}

/** The member's pick on the screen, else the record's identity, else the selected one, else the first eligible one. */
export function chosenIdentityId(
  picked: string | null,
  record: VerificationRecord | null,
  selected: Identity | null,
  eligible: readonly Identity[],
): string | null {
  return picked ?? record?.identityId ?? selected?.id ?? eligible[0]?.id ?? null;
}

/** The chosen identity when it may be verified: eligible, and with a picture to match the face against. */
export function startableIdentity(chosenId: string | null, eligible: readonly Identity[]): Identity | null {
  const identity = eligible.find((i) => i.id === chosenId);
  return identity && identity.imageUrl ? identity : null;
}

// A map, not an object: the backend's text must not find the names every object has.
const REASONS: ReadonlyMap<string, string> = new Map([
  ['face', 'app.account.verification.failedFace'],
  ['document', 'app.account.verification.failedDocument'],
  ['liveness', 'app.account.verification.failedLiveness'],
]);

export function failureReasonKey(reason: string | null): string {
  return (reason !== null && REASONS.get(reason)) || 'app.account.verification.failedOther';
}

/**
 * The provider's page as the backend named it, when it may be opened: an absolute https
 * address. Anything else (another scheme, a relative or broken address) is never opened.
 */
export function providerPage(url: string | null): string | null {
  if (url === null) return null;
  try {
    const parsed = new URL(url);
    return parsed.protocol === 'https:' && parsed.hostname !== '' ? parsed.toString() : null;
  } catch {
    return null;
  }
}
