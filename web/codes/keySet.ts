import { items, key, reader, shape, text, type Reader } from '../api/answer.ts';
import type { BarcodeKeyEntry } from './pinnedKeys.ts';
import { uncompressedPoint } from './p256.ts';
import type { BarcodeKeySet } from './verify.ts';

export type { BarcodeKeyEntry } from './pinnedKeys.ts';

declare const __OP_PINNED_BARCODE_KEYS__: readonly BarcodeKeyEntry[];

/** The built-in keys (a build setting), as a key set. */
export const PINNED_BARCODE_KEYS: BarcodeKeySet = new Map(__OP_PINNED_BARCODE_KEYS__.map((entry) => [entry.kid, entry.publicKey]));

/**
 * Adds every entry to the set; for a key id already there, the entry wins, except over a
 * built-in key. The key list is fetched without a token from whoever answers, and it is kept
 * across sign-outs: were it able to replace a built-in key, one forged answer would make codes
 * signed by anyone verify offline for good.
 */
export function mergeKeys(keys: BarcodeKeySet, entries: readonly BarcodeKeyEntry[]): BarcodeKeySet {
  const merged = new Map(keys);
  let changed = false;
  for (const { kid, publicKey } of entries) {
    if (PINNED_BARCODE_KEYS.has(kid) || merged.get(kid) === publicKey) continue;
    merged.set(kid, publicKey);
    changed = true;
  }
  return changed ? merged : keys;
}

// A key is a point of the curve; anything else is left out rather than trusted.
const point = reader(text.declared, (value) => (typeof value === 'string' && uncompressedPoint(value) !== null ? value.trim() : null));

export const readKeyEntry: Reader<BarcodeKeyEntry | null> = shape({ kid: key(text), publicKey: key(point) });

/** The usable entries of a key list (from the backend or from storage): a text key id and a key that is a point of the curve. */
export const readKeyEntries = items(readKeyEntry);
