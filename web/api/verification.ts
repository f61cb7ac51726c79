import { always, count, oneOf, shape, text, type Read } from './answer.ts';
import { request } from './request.ts';

// Identity verification: an outside provider checks a document, a liveness check and the
// identity's picture; the backend keeps the result.

export type VerificationStatus = 'verified' | 'started' | 'needs_review' | 'failed';
export type VerificationBlock = 'attempts_exhausted' | 'not_configured';

export const readVerification = always(
  shape({
    status: oneOf(['verified', 'started', 'needs_review', 'failed'] as const satisfies readonly VerificationStatus[]),
    identityId: text,
    verifiedIdentityId: text,
    /** `face`, `document`, `liveness` or any other text the backend sends. */
    failureReason: text,
    blocked: oneOf(['attempts_exhausted', 'not_configured'] as const satisfies readonly VerificationBlock[]),
    attemptsLeft: count,
  }),
);

export type VerificationRecord = Read<typeof readVerification>;

export const readVerificationStart = always(shape({ url: text }));

export async function fetchVerification(token: string): Promise<VerificationRecord> {
  return readVerification(await request('/api/mobile/verification', { token }));
}

/** Answers the provider's page where the check happens, when the backend names one. */
export async function startVerification(token: string, identityId: string, language: string | null): Promise<{ url: string | null }> {
  const body = language === null ? { identityId } : { identityId, language };
  return readVerificationStart(await request('/api/mobile/verification/start', { method: 'POST', token, body }));
}

export async function refreshVerification(token: string): Promise<VerificationRecord> {
  return readVerification(await request('/api/mobile/verification/refresh', { method: 'POST', token }));
}
