import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';

// Passwords are kept only as salted scrypt hashes, in the form `scrypt$<salt>$<hash>`
// (base64url), and compared in constant time.

const KEY_LENGTH = 32;
const SALT_BYTES = 16;
const PREFIX = 'scrypt';

function derive(password: string, salt: Buffer): Buffer {
  return scryptSync(password.normalize('NFC'), salt, KEY_LENGTH);
}

export function hashPassword(password: string): string {
  const salt = randomBytes(SALT_BYTES);
  return [PREFIX, salt.toString('base64url'), derive(password, salt).toString('base64url')].join('$');
}

// Checked against when there is no account, so that a missing one takes as long as a wrong password.
const NO_ACCOUNT = hashPassword(randomBytes(SALT_BYTES).toString('base64url'));

/** Whether `password` is the one behind `stored`; a missing or malformed hash matches nothing. */
export function passwordMatches(password: string, stored: string | null): boolean {
  const [prefix, salt, hash] = (stored ?? NO_ACCOUNT).split('$');
  if (prefix !== PREFIX || salt === undefined || hash === undefined) return false;
  const expected = Buffer.from(hash, 'base64url');
  const actual = derive(password, Buffer.from(salt, 'base64url'));
  const same = expected.length === actual.length && timingSafeEqual(expected, actual);
  return same && stored !== null;
}
