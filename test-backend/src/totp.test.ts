import { describe, expect, it } from 'vitest';
import { base32Decode, base32Encode, hotp, totp, totpMatches } from './totp.ts';

// The published test vectors: RFC 4226 appendix D and RFC 6238 appendix B (SHA-1 rows).
const RFC_KEY = Buffer.from('12345678901234567890');
const RFC_KEY_BASE32 = 'GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ';

describe('one-time passwords', () => {
  it('matches the HOTP vectors of RFC 4226', () => {
    const expected = ['755224', '287082', '359152', '969429', '338314', '254676', '287922', '162583', '399871', '520489'];
    expect(expected.map((_, counter) => hotp(RFC_KEY, counter))).toEqual(expected);
  });

  it.each([
    [59, '94287082'],
    [1111111109, '07081804'],
    [1111111111, '14050471'],
    [1234567890, '89005924'],
    [2000000000, '69279037'],
    [20000000000, '65353130'],
  ])('matches the TOTP vector of RFC 6238 at %i s', (seconds, code) => {
    expect(totp(RFC_KEY_BASE32, seconds * 1000, 8)).toBe(code);
  });

  it('reads base32 in any case, with blanks, and writes it back', () => {
    expect(base32Encode(RFC_KEY)).toBe(RFC_KEY_BASE32);
    expect(base32Decode('gezd gnbv gy3t qojq gezd gnbv gy3t qojq')).toEqual(RFC_KEY);
    expect(() => base32Decode('GEZD1')).toThrow();
  });

  it('accepts the code of the step before and after, and nothing further off', () => {
    const now = 1_700_000_000_000;
    const step = 30_000;
    expect(totpMatches(RFC_KEY_BASE32, totp(RFC_KEY_BASE32, now), now)).toBe(true);
    expect(totpMatches(RFC_KEY_BASE32, totp(RFC_KEY_BASE32, now - step), now)).toBe(true);
    expect(totpMatches(RFC_KEY_BASE32, totp(RFC_KEY_BASE32, now + step), now)).toBe(true);
    expect(totpMatches(RFC_KEY_BASE32, totp(RFC_KEY_BASE32, now - 2 * step), now)).toBe(false);
    expect(totpMatches(RFC_KEY_BASE32, '12345', now)).toBe(false);
  });
});
