import type { BarcodeKeyEntry } from './pinnedKeys.ts';
import { uncompressedPoint } from './p256.ts';
import type { BarcodeKeySet } from './verify.ts';

export type { BarcodeKeyEntry } from './pinnedKeys.ts';

declare const __OP_PINNED_BARCODE_KEYS__: readonly BarcodeKeyEntry[];

/** The built-in keys (a build setting), as a key set. */
export const PINNED_BARCODE_KEYS: BarcodeKeySet = new Map(__OP_PINNED_BARCODE_KEYS__.map((entry) => [entry.kid, entry.publicKey]));

/** Adds every entry to the set; for a key id already there, the entry wins. */
export function mergeKeys(keys: BarcodeKeySet, entries: readonly BarcodeKeyEntry[]): BarcodeKeySet {
  if (entries.length === 0) return keys;
  const merged = new Map(keys);
  for (const { kid, publicKey } of entries) merged.set(kid, publicKey);
  return merged;
}

/**
 * The usable entries of a key list (from the backend or from storage): a text key id and a
 * key that is a point of the curve. Anything else is left out rather than trusted.
 */
export function readKeyEntries(value: unknown): BarcodeKeyEntry[] {
  if (!Array.isArray(value)) return [];
  const entries: BarcodeKeyEntry[] = [];
  for (const item of value) {
    if (typeof item !== 'object' || item === null) continue;
    const { kid, publicKey } = item as Record<string, unknown>;
    if (typeof kid !== 'string' || kid === '' || typeof publicKey !== 'string') continue;
    if (uncompressedPoint(publicKey) === null) continue;
    entries.push({ kid, publicKey: publicKey.trim() });
  }
  return entries;
}
