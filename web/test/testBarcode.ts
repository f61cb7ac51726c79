// Test support only: a barcode as verification hands it over, for tests of what comes after.
import type { VerifiedBarcode } from '../codes/verify.ts';

/** A verified identity code of player `p`, shown as `name`; the fields given replace the defaults. */
export function verifiedBarcode(id: string, fields: Partial<VerifiedBarcode> = {}): VerifiedBarcode {
  return {
    wire: `OP1.${id}.sig`,
    id,
    keyId: 'k',
    target: 'identity',
    playerId: 'p',
    identityId: 'i',
    name: id,
    thumbnailUri: null,
    imageUrl: null,
    circleId: null,
    circleName: null,
    circleType: null,
    issuedAt: 0,
    expiresAt: 2_000_000_000,
    ...fields,
  };
}
