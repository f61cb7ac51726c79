import { fieldsOf } from './answer.ts';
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

function text(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function verificationRecordOf(answer: unknown): VerificationRecord {
  const fields = fieldsOf(answer);
  const attempts = fields.attemptsLeft;
  return {
    status: STATUSES.includes(fields.status as VerificationStatus) ? (fields.status as VerificationStatus) : null,
    identityId: text(fields.identityId),
    verifiedIdentityId: text(fields.verifiedIdentityId),
    failureReason: text(fields.failureReason),
    blocked: BLOCKS.includes(fields.blocked as VerificationBlock) ? (fields.blocked as VerificationBlock) : null,
    attemptsLeft: typeof attempts === 'number' && Number.isFinite(attempts) ? Math.max(0, Math.floor(attempts)) : null,
  };
}

export async function fetchVerification(token: string): Promise<VerificationRecord> {
  return verificationRecordOf(await request('/api/mobile/verification', { token }));
}

/** Answers the provider's page where the check happens, when the backend names one. */
export async function startVerification(token: string, identityId: string, language: string | null): Promise<{ url: string | null }> {
  const body = language === null ? { identityId } : { identityId, language };
  return { url: text(fieldsOf(await request('/api/mobile/verification/start', { method: 'POST', token, body })).url) };
}

export async function refreshVerification(token: string): Promise<VerificationRecord> {
  return verificationRecordOf(await request('/api/mobile/verification/refresh', { method: 'POST', token }));
}
