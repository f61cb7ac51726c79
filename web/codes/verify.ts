import { anyText, finite, key, oneOf, or, shape, text, type Read } from '../api/answer.ts';
import { decodeBase64Url } from './base64url.ts';
import { bytesToBigInt, CURVE_ORDER, uncompressedPoint } from './p256.ts';

// Signed codes: prefix, base64url JSON payload and base64url signature, joined by dots. The
// backend signs the SHA-256 of the payload part exactly as it stands (its characters, not the
// decoded JSON) with ECDSA P-256, r then s, 32 bytes each. The client only ever verifies, and
// verification never throws: every failure is one of five problems.

/** A code that offers a connection with an identity or entry into a circle. */
export const BARCODE_PREFIX = 'OP1';
/** A proximity beacon. */
export const BEACON_PREFIX = 'OPP1';

export type BarcodeProblem = 'malformed' | 'unknown_key' | 'bad_signature' | 'expired' | 'unsupported';

export type BarcodeTarget = 'identity' | 'circle';

/** Key id to public key, the key as hexadecimal SEC1 text. */
export type BarcodeKeySet = ReadonlyMap<string, string>;

export interface VerifiedBarcode {
  /** The trimmed code text. */
  wire: string;
  id: string;
  keyId: string;
  target: BarcodeTarget;
  playerId: string;
  identityId: string;
  name: string;
  thumbnailUri: string | null;
  imageUrl: string | null;
  circleId: string | null;
  circleName: string | null;
  circleType: string | null;
  /** Seconds since 1970 UTC; 0 when the code does not say. */
  issuedAt: number;
  expiresAt: number;
}

export interface VerifiedBeacon {
  wire: string;
  id: string;
  playerId: string;
  identityId: string;
  name: string;
  imageUrl: string | null;
  circleId: string | null;
  issuedAt: number;
  expiresAt: number;
}

export type BarcodeVerification = { ok: true; barcode: VerifiedBarcode } | { ok: false; problem: BarcodeProblem };
export type BeaconVerification = { ok: true; beacon: VerifiedBeacon } | { ok: false; problem: BarcodeProblem };

/**
 * A code's payload as it was signed: the id of the key that signed it, and what it stands for,
 * which counts only once the signature holds. A field of another type reads as missing: a
 * number that is none as 0, and a code without one of the texts it cannot do without is
 * malformed.
 */
export const readCodePayload = shape({
  k: key(anyText),
  v: finite,
  t: oneOf(['identity', 'circle'] as const),
  ia: or(finite, 0),
  ea: or(finite, 0),
  j: text,
  p: text,
  i: text,
  n: text,
  th: text,
  u: text,
  c: text,
  cn: text,
  ct: text,
});

type Payload = Read<typeof readCodePayload>;

interface Opened {
  wire: string;
  encoded: string;
  signature: string;
  payload: Payload;
  keyId: string;
}

type Checked = { ok: true; wire: string; payload: Complete; keyId: string } | { ok: false; problem: BarcodeProblem };

export function currentSecond(): number {
  return Math.floor(Date.now() / 1000);
}

function parsePayload(encoded: string): Payload | null {
  const bytes = decodeBase64Url(encoded);
  if (bytes === null) return null;
  try {
    return readCodePayload(JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(bytes)));
  } catch {
    return null;
  }
}

/** Steps one and two: three parts under the prefix, and a payload that names its key. */
function open(wire: string, prefix: string): Opened | null {
  const trimmed = wire.trim();
  const parts = trimmed.split('.');
  if (parts.length !== 3 || parts[0] !== prefix) return null;
  const [, encoded = '', signature = ''] = parts;
  const payload = parsePayload(encoded);
  return payload === null ? null : { wire: trimmed, encoded, signature, payload, keyId: payload.k };
}

async function signatureHolds(encoded: string, signatureText: string, keyHex: string): Promise<boolean> {
  const signature = decodeBase64Url(signatureText);
  if (signature === null || signature.length !== 64) return false;
  const r = bytesToBigInt(signature.subarray(0, 32));
  const s = bytesToBigInt(signature.subarray(32));
  if (r < 1n || r >= CURVE_ORDER || s < 1n || s >= CURVE_ORDER) return false;
  const point = uncompressedPoint(keyHex);
  const subtle = globalThis.crypto?.subtle;
  if (point === null || subtle === undefined) return false;
  try {
    const key = await subtle.importKey('raw', point, { name: 'ECDSA', namedCurve: 'P-256' }, false, ['verify']);
    // Web Crypto hashes the message once with SHA-256: the digest the backend signed.
    return await subtle.verify({ name: 'ECDSA', hash: 'SHA-256' }, key, signature, new TextEncoder().encode(encoded));
  } catch {
    return false;
  }
}

/** The payload of a code whose signature holds and which names all it cannot do without. */
type Complete = Payload & { j: string; p: string; i: string; n: string };

/** Steps one to eight, shared by codes and beacons; the first failing step decides. */
async function check(wire: string, prefix: string, keys: BarcodeKeySet, now: number, isCode: boolean): Promise<Checked> {
  try {
    const opened = open(wire, prefix);
    if (opened === null) return { ok: false, problem: 'malformed' };
    const key = keys.get(opened.keyId);
    if (key === undefined) return { ok: false, problem: 'unknown_key' };
    if (!(await signatureHolds(opened.encoded, opened.signature, key))) return { ok: false, problem: 'bad_signature' };
    const { payload } = opened;
    if (payload.v !== 1) return { ok: false, problem: 'unsupported' };
    if (isCode && payload.t === null) return { ok: false, problem: 'unsupported' };
    if (payload.ea <= Math.floor(now)) return { ok: false, problem: 'expired' };
    const { j, p, i, n } = payload;
    if (j === null || p === null || i === null || n === null) return { ok: false, problem: 'malformed' };
    return { ok: true, wire: opened.wire, payload: { ...payload, j, p, i, n }, keyId: opened.keyId };
  } catch {
    return { ok: false, problem: 'malformed' };
  }
}

/** Verifies an `OP1` code against a key set at `now` (whole seconds since 1970 UTC). */
export async function verifyBarcode(wire: string, keys: BarcodeKeySet, now: number = currentSecond()): Promise<BarcodeVerification> {
  const checked = await check(wire, BARCODE_PREFIX, keys, now, true);
  if (!checked.ok) return checked;
  const { payload: p } = checked;
  return {
    ok: true,
    barcode: {
      wire: checked.wire,
      id: p.j,
      keyId: checked.keyId,
      target: p.t as BarcodeTarget,
      playerId: p.p,
      identityId: p.i,
      name: p.n,
      thumbnailUri: p.th === null ? null : `data:image/jpeg;base64,${p.th}`,
      imageUrl: p.u,
      circleId: p.c,
      circleName: p.cn,
      circleType: p.ct,
      issuedAt: p.ia,
      expiresAt: p.ea,
    },
  };
}

/** Verifies an `OPP1` proximity beacon; beacons carry no target and none of the code-only fields. */
export async function verifyBeacon(wire: string, keys: BarcodeKeySet, now: number = currentSecond()): Promise<BeaconVerification> {
  const checked = await check(wire, BEACON_PREFIX, keys, now, false);
  if (!checked.ok) return checked;
  const { payload: p } = checked;
  return {
    ok: true,
    beacon: { wire: checked.wire, id: p.j, playerId: p.p, identityId: p.i, name: p.n, imageUrl: p.u, circleId: p.c, issuedAt: p.ia, expiresAt: p.ea },
  };
}

/**
 * Whom a code stands for, without checking anything else: for a code verified when it was
 * accepted, kept in the queue. Nulls where the code cannot say.
 */
export function peekCodeIds(wire: string): { identityId: string | null; circleId: string | null } {
  const payload = open(wire, BARCODE_PREFIX)?.payload;
  return { identityId: payload?.i ?? null, circleId: payload?.c ?? null };
}

/** The key id of a code without checking anything else; null when the code cannot even say it. */
export function peekKeyId(wire: string, prefix: string = BARCODE_PREFIX): string | null {
  return open(wire, prefix)?.keyId ?? null;
}
