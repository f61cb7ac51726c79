import { DEFAULT_API_BASE_URL, isTestBackendOrigin } from '../api/apiBaseUrl.ts';
import { uncompressedPoint } from './p256.ts';

// The code-signing keys built into the client (env PINNED_BARCODE_KEYS, read when the client
// is built): they verify codes before the backend's key list has ever been fetched, so a code
// can be accepted offline on a fresh install. The value belongs to the deployment: one or more
// `<key id>:<public key>` entries separated by commas, each key an uncompressed P-256 point of
// 130 hex digits. Without the setting the client trusts the test backend's key, which only a
// build for a test backend may: its private half is in this repository.

export interface BarcodeKeyEntry {
  kid: string;
  publicKey: string;
}

/** The test backend's signing key (its private half lives only there). */
export const DEFAULT_PINNED_BARCODE_KEYS: readonly BarcodeKeyEntry[] = [
  {
    kid: 'op-test-1',
    publicKey:
      '0489641688755415a091e52d8792be6bc5441b8cdd8e6b19da64f898093e1016b0f939b3e50cd3081a22c98005cfc904898ca6c561fa736c0575bf4bebe00fb2c4',
  },
];

const KEY_ID = /^[A-Za-z0-9._-]{1,64}$/;
const UNCOMPRESSED = /^04[0-9a-fA-F]{128}$/;

function refuse(detail: string): never {
  throw new Error(`PINNED_BARCODE_KEYS ${detail}; expected <key id>:<130 hex digits of an uncompressed P-256 point>[,...]`);
}

/**
 * The pinned keys for a setting and the backend origin the client is built for; a setting that
 * is not valid fails the build with the reason, and so does a build for a backend other than a
 * test backend that names none: anybody can sign codes with the test key, and they would read
 * as genuine.
 */
export function resolvePinnedBarcodeKeys(raw: string | undefined, backendOrigin: string = DEFAULT_API_BASE_URL): BarcodeKeyEntry[] {
  const value = (raw ?? '').trim();
  if (value === '') {
    if (!isTestBackendOrigin(backendOrigin)) {
      throw new Error(
        `PINNED_BARCODE_KEYS must name the code-signing keys of the backend at ${backendOrigin}: the default key is the test backend's, whose private half is in the repository, so codes anybody can sign would read as genuine`,
      );
    }
    return DEFAULT_PINNED_BARCODE_KEYS.map((entry) => ({ ...entry }));
  }
  const entries: BarcodeKeyEntry[] = [];
  for (const part of value.split(',')) {
    const item = part.trim();
    const colon = item.indexOf(':');
    if (colon < 0) refuse(`entry "${item}" has no key id`);
    const kid = item.slice(0, colon).trim();
    const publicKey = item.slice(colon + 1).trim().toLowerCase();
    if (!KEY_ID.test(kid)) refuse(`key id "${kid}" must be 1-64 of A-Z a-z 0-9 . _ -`);
    if (entries.some((entry) => entry.kid === kid)) refuse(`names key id "${kid}" twice`);
    if (!UNCOMPRESSED.test(publicKey)) refuse(`key of "${kid}" is not 130 hex digits starting 04`);
    if (uncompressedPoint(publicKey) === null) refuse(`key of "${kid}" is not a point of the P-256 curve`);
    entries.push({ kid, publicKey });
  }
  return entries;
}
