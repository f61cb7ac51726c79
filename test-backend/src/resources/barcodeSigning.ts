import { createPrivateKey, createPublicKey, generateKeyPairSync, sign, verify, type KeyObject } from 'node:crypto';

// The test backend's code-signing keys. The private half of the test key exists only here;
// the client carries its public half as its built-in key, so codes this backend signs verify
// offline. Signatures are ECDSA P-256 over SHA-256 of the payload part as it stands, written
// as r then s (IEEE P1363), 64 bytes.

export const TEST_KEY_ID = 'op-test-1';

const TEST_KEY_JWK = {
  kty: 'EC',
  crv: 'P-256',
  x: 'iWQWiHVUFaCR5S2Hkr5rxUQbjN2OaxnaZPiYCT4QFrA',
  y: '-Tmz5QzTCBoiyYAFz8kEiYymxWH6c2wFdb9L6-APssQ',
  d: 'W6ESCPeIPD6H4u8_Bmx-2xe0xhgVznf1GoXwtovkr9Q',
} as const;

export interface SigningKey {
  kid: string;
  privateKey: KeyObject;
  publicKey: KeyObject;
  /** The public key as the key list gives it: an uncompressed SEC1 point in hex. */
  publicKeyHex: string;
}

function fromPrivate(kid: string, privateKey: KeyObject): SigningKey {
  const publicKey = createPublicKey(privateKey);
  // An uncompressed P-256 point is the last 65 bytes of its SPKI encoding.
  const spki = publicKey.export({ format: 'der', type: 'spki' });
  return { kid, privateKey, publicKey, publicKeyHex: spki.subarray(spki.length - 65).toString('hex') };
}

export const testSigningKey: SigningKey = fromPrivate(TEST_KEY_ID, createPrivateKey({ key: TEST_KEY_JWK, format: 'jwk' }));

export function newSigningKey(kid: string): SigningKey {
  return fromPrivate(kid, generateKeyPairSync('ec', { namedCurve: 'P-256' }).privateKey);
}

export function encodePayload(payload: Record<string, unknown>): string {
  return Buffer.from(JSON.stringify(payload), 'utf8').toString('base64url');
}

export function signPart(encoded: string, key: SigningKey): string {
  return sign('sha256', Buffer.from(encoded, 'latin1'), { key: key.privateKey, dsaEncoding: 'ieee-p1363' }).toString('base64url');
}

export function signedWire(prefix: string, encoded: string, key: SigningKey): string {
  return `${prefix}.${encoded}.${signPart(encoded, key)}`;
}

export interface ReadWire {
  payload: Record<string, unknown>;
  encoded: string;
  signature: Buffer;
}

/** The parts of a code, or null for text that is no code of this prefix. */
export function readWire(wire: string, prefix: string): ReadWire | null {
  const parts = wire.trim().split('.');
  if (parts.length !== 3 || parts[0] !== prefix) return null;
  const [, encoded = '', signature = ''] = parts;
  try {
    const payload: unknown = JSON.parse(Buffer.from(encoded, 'base64url').toString('utf8'));
    if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) return null;
    return { payload: payload as Record<string, unknown>, encoded, signature: Buffer.from(signature, 'base64url') };
  } catch {
    return null;
  }
}

export function signatureHolds(read: ReadWire, key: SigningKey): boolean {
  if (read.signature.length !== 64) return false;
  return verify('sha256', Buffer.from(read.encoded, 'latin1'), { key: key.publicKey, dsaEncoding: 'ieee-p1363' }, read.signature);
}
