import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

// Time-based one-time passwords as authenticator apps compute them (RFC 6238 over the HOTP
// of RFC 4226): HMAC-SHA-1, 30-second steps from the Unix epoch, 6 digits. Keys travel in
// base32 (RFC 4648, no padding), the form an authenticator app takes by hand or in a QR code.

export const TOTP_STEP_SECONDS = 30;
export const TOTP_DIGITS = 6;

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

export function base32Encode(bytes: Uint8Array): string {
  let bits = 0;
  let value = 0;
  let out = '';
  for (const byte of bytes) {
    value = (value << 8) | byte;
    bits += 8;
    while (bits >= 5) {
      out += BASE32[(value >>> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) out += BASE32[(value << (5 - bits)) & 31];
  return out;
}

/** Decodes base32 as authenticator apps accept it: any case, blanks and padding ignored. */
export function base32Decode(text: string): Buffer {
  const clean = text.replace(/[\s=-]/g, '').toUpperCase();
  let bits = 0;
  let value = 0;
  const out: number[] = [];
  for (const char of clean) {
    const index = BASE32.indexOf(char);
    if (index === -1) throw new Error(`not a base32 character: ${char}`);
    value = (value << 5) | index;
    bits += 5;
    if (bits >= 8) {
      out.push((value >>> (bits - 8)) & 0xff);
      bits -= 8;
    }
  }
  return Buffer.from(out);
}

/** HOTP (RFC 4226) of one counter value, as a zero-padded decimal text. */
export function hotp(key: Uint8Array, counter: number, digits = TOTP_DIGITS): string {
  const message = Buffer.alloc(8);
  message.writeBigUInt64BE(BigInt(counter));
  const mac = createHmac('sha1', key).update(message).digest();
  const offset = (mac[mac.length - 1] ?? 0) & 0x0f;
  const binary = mac.readUInt32BE(offset) & 0x7fffffff;
  return String(binary % 10 ** digits).padStart(digits, '0');
}

/** The code of the step that holds `nowMs`, for a base32 key. */
export function totp(secret: string, nowMs = Date.now(), digits = TOTP_DIGITS): string {
  return hotp(base32Decode(secret), Math.floor(nowMs / 1000 / TOTP_STEP_SECONDS), digits);
}

/**
 * Whether `code` is the code of the current step or of one step either side: clocks drift,
 * and a code typed at the end of its step arrives in the next.
 */
export function totpMatches(secret: string, code: string, nowMs = Date.now(), window = 1): boolean {
  const typed = Buffer.from(code.replace(/\s/g, ''));
  const step = Math.floor(nowMs / 1000 / TOTP_STEP_SECONDS);
  const key = base32Decode(secret);
  let found = false;
  for (let offset = -window; offset <= window; offset += 1) {
    const expected = Buffer.from(hotp(key, step + offset));
    if (expected.length === typed.length && timingSafeEqual(expected, typed)) found = true;
  }
  return found;
}

/** A fresh 160-bit key in base32 (the key length RFC 4226 recommends). */
export function newTotpSecret(): string {
  return base32Encode(randomBytes(20));
}
