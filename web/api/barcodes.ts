import { always, answerOf, items, key, list, or, reader, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { apiPath, request } from './request.ts';

// Signed codes: the backend issues them for an identity or a circle, lists the keys that
// verify them, and redeems the codes a member accepted, in batches, one result per item.

export type BarcodeTarget = 'identity' | 'circle';

export const readIssuedBarcode = shape({
  id: text,
  /** The code text, to show as a QR code: a code without it would be drawn as the QR code of nothing. */
  payload: key(text),
  /** ISO instant, or null when the backend names none. */
  expiresUtc: instant,
});

export type IssuedBarcode = Read<typeof readIssuedBarcode>;

/** The member's issued codes, each once. */
export const readBarcodes = list(shape({ id: key(text), payload: text, expiresUtc: instant }));

export interface RedeemItem {
  payload: string;
  identityId: string;
  acceptedAt: string;
}

/** One item's outcome; `status` is `ok`, `already`, `failed` or whatever else the backend says. */
export const readRedeemResult = always(shape({ status: or(text, ''), code: text, error: text, connectionId: text, circleId: text }));
export type RedeemResult = Read<typeof readRedeemResult>;

/** One result per item sent, in order: an answer without its list of results is unreadable. */
export const readRedeemResults = shape({ results: key(reader({ ...items(readRedeemResult).declared, fallback: undefined }, (value) => (Array.isArray(value) ? value.map(readRedeemResult) : null))) });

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
  return answerOf(readIssuedBarcode, answer, 'an issued code');
}

export async function fetchBarcodes({ token }: { token: string }): Promise<Read<typeof readBarcodes>> {
  return readBarcodes(await request('/api/mobile/barcodes', { token }));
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
  return answerOf(readRedeemResults, await request('/api/mobile/connections/redeem-offline', { method: 'POST', token, body: { items } }), 'a redemption').results;
}

export async function redeemCircles({ token, items }: { token: string; items: RedeemItem[] }): Promise<RedeemResult[]> {
  return answerOf(readRedeemResults, await request('/api/mobile/circles/redeem-offline', { method: 'POST', token, body: { items } }), 'a redemption').results;
}
