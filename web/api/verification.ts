import { countOf, fieldsOf, textOf } from './answer.ts';
import { request } from './request.ts';

// Identity verification: an outside provider checks a document, a liveness check and the
// identity's picture; the backend keeps the result.

export type VerificationStatus = 'verified' | 'started' | 'needs_review' | 'failed';
export type VerificationBlock = 'attempts_exhausted' | 'not_configured';

export interface VerificationRecord {
  status: VerificationStatus | null;
  identityId: string | null;
  verifiedIdentityId: string | null;
  /** `face`, `document`, `liveness` or any other text the backend sends. */
  failureReason: string | null;
  blocked: VerificationBlock | null;
  attemptsLeft: number | null;
}

const STATUSES: readonly VerificationStatus[] = ['verified', 'started', 'needs_review', 'failed'];
const BLOCKS: readonly VerificationBlock[] = ['attempts_exhausted', 'not_configured'];

export function verificationRecordOf(answer: unknown): VerificationRecord {
  const fields = fieldsOf(answer);
  return {
    status: STATUSES.includes(fields.status as VerificationStatus) ? (fields.status as VerificationStatus) : null,
    identityId: textOf(fields, 'identityId'),
    verifiedIdentityId: textOf(fields, 'verifiedIdentityId'),
    failureReason: textOf(fields, 'failureReason'),
    blocked: BLOCKS.includes(fields.blocked as VerificationBlock) ? (fields.blocked as VerificationBlock) : null,
    attemptsLeft: countOf(fields.attemptsLeft),
  };
}

export async function fetchVerification(token: string): Promise<VerificationRecord> {
  return verificationRecordOf(await request('/api/mobile/verification', { token }));
}

/** Answers the provider's page where the check happens, when the backend names one. */
export async function startVerification(token: string, identityId: string, language: string | null): Promise<{ url: string | null }> {
  const body = language === null ? { identityId } : { identityId, language };
  return { url: textOf(fieldsOf(await request('/api/mobile/verification/start', { method: 'POST', token, body })), 'url') };
}

export async function refreshVerification(token: string): Promise<VerificationRecord> {
  return verificationRecordOf(await request('/api/mobile/verification/refresh', { method: 'POST', token }));
}
