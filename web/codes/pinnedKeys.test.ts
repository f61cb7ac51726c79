import { describe, expect, it } from 'vitest';
import { DEFAULT_PINNED_BARCODE_KEYS, resolvePinnedBarcodeKeys } from './pinnedKeys.ts';

const KEY = DEFAULT_PINNED_BARCODE_KEYS[0]?.publicKey ?? '';

describe('resolvePinnedBarcodeKeys', () => {
  it('takes the test key without a setting and the deployment keys with one', () => {
    expect(resolvePinnedBarcodeKeys(undefined)).toEqual(DEFAULT_PINNED_BARCODE_KEYS);
    expect(resolvePinnedBarcodeKeys('  ')).toEqual(DEFAULT_PINNED_BARCODE_KEYS);
    expect(resolvePinnedBarcodeKeys(` prod-7 : ${KEY.toUpperCase()} , prod-8:${KEY}`)).toEqual([
      { kid: 'prod-7', publicKey: KEY },
      { kid: 'prod-8', publicKey: KEY },
    ]);
  });

  it.each([
    ['no key id', KEY, 'has no key id'],
    ['an empty key id', `:${KEY}`, 'key id ""'],
    ['a key id with a blank', `prod 7:${KEY}`, 'key id "prod 7"'],
    ['one key id twice', `a:${KEY},a:${KEY}`, 'twice'],
    ['a key one digit short', `prod:${KEY.slice(0, -1)}`, 'not 130 hex digits'],
    ['a compressed key', `prod:02${KEY.slice(2, 66)}`, 'not 130 hex digits'],
    ['a point off the curve', `prod:${KEY.slice(0, -2)}${KEY.endsWith('00') ? '01' : '00'}`, 'not a point of the P-256 curve'],
  ])('fails the build for %s', (_name, setting, reason) => {
    expect(() => resolvePinnedBarcodeKeys(setting)).toThrow(reason);
    expect(() => resolvePinnedBarcodeKeys(setting)).toThrow(/^PINNED_BARCODE_KEYS/);
  });
});
