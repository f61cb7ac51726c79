import { isRecord, textOf } from './answer.ts';
import { ApiError, apiPath, request, utcInstantOrNull } from './request.ts';

// Signed codes: the backend issues them for an identity or a circle, lists the keys that
// verify them, and redeems the codes a member accepted, in batches, one result per item.

export type BarcodeTarget = 'identity' | 'circle';

export interface IssuedBarcode {
  id: string | null;
  /** The code text, to show as a QR code. */
  payload: string;
  /** ISO instant, or null when the backend names none. */
  expiresUtc: string | null;
}

export interface RedeemItem {
  payload: string;
  identityId: string;
  acceptedAt: string;
}

/** One item's outcome; `status` is `ok`, `already`, `failed` or whatever else the backend says. */
export interface RedeemResult {
  status: string;
  code: string | null;
  error: string | null;
  connectionId: string | null;
  circleId: string | null;
}

function toIssuedBarcode(answer: unknown): IssuedBarcode {
  const payload = isRecord(answer) ? textOf(answer, 'payload') : null;
  // A code without its text would be drawn as the QR code of nothing.
  if (!isRecord(answer) || payload === null) throw new ApiError('parse', 'The backend answered an issued code without its text');
  return { id: textOf(answer, 'id'), payload, expiresUtc: utcInstantOrNull(textOf(answer, 'expiresUtc')) };
}

function toRedeemResult(answer: unknown): RedeemResult {
  const fields = isRecord(answer) ? answer : {};
  return {
    status: textOf(fields, 'status') ?? '',
    code: textOf(fields, 'code'),
    error: textOf(fields, 'error'),
    connectionId: textOf(fields, 'connectionId'),
    circleId: textOf(fields, 'circleId'),
  };
}

function toResults(answer: unknown): RedeemResult[] {
  const results = isRecord(answer) ? answer.results : undefined;
  if (!Array.isArray(results)) throw new ApiError('parse', 'The backend answered a redemption without its results');
  return results.map(toRedeemResult);
}

export async function issueBarcode({
  token,
  target,
  identityId,
  circleId,
}: {
  token: string;
  target: BarcodeTarget;
  identityId: string;
  circleId: string | null;
}): Promise<IssuedBarcode> {
  const answer = await request('/api/mobile/barcodes', { method: 'POST', token, body: { target, identityId, circleId } });
  return toIssuedBarcode(answer);
}

export async function fetchBarcodes({ token }: { token: string }): Promise<unknown[]> {
  const answer = await request('/api/mobile/barcodes', { token });
  return Array.isArray(answer) ? answer : [];
}

export async function revokeBarcode({ token, id }: { token: string; id: string }): Promise<void> {
  await request(apiPath`/api/mobile/barcodes/${id}`, { method: 'DELETE', token });
}

/**
 * Anonymous: the keys that verify codes, so a device can check them offline later. The list
 * comes as sent: which entries are usable keys is the code checker's to tell.
 */
export async function fetchBarcodeKeys(): Promise<unknown> {
  return request('/api/mobile/barcodes/keys');
}

export async function redeemConnections({ token, items }: { token: string; items: RedeemItem[] }): Promise<RedeemResult[]> {
  return toResults(await request('/api/mobile/connections/redeem-offline', { method: 'POST', token, body: { items } }));
}

export async function redeemCircles({ token, items }: { token: string; items: RedeemItem[] }): Promise<RedeemResult[]> {
  return toResults(await request('/api/mobile/circles/redeem-offline', { method: 'POST', token, body: { items } }));
}
