// Base64url as signed codes use it: the URL-safe alphabet, padding optional. Decoding maps
// `-` and `_` back, pads to a multiple of four and then reads standard base64 strictly: any
// other character, a stray `=` or an impossible length is no base64 at all.

const STANDARD = /^[A-Za-z0-9+/]*={0,2}$/;
const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const VALUES = new Map([...ALPHABET].map((c, i) => [c, i]));

export function decodeBase64Url(text: string): Uint8Array<ArrayBuffer> | null {
  let standard = text.replace(/-/g, '+').replace(/_/g, '/');
  while (standard.length % 4 !== 0) standard += '=';
  if (!STANDARD.test(standard)) return null;
  const body = standard.replace(/=+$/, '');
  // One character left over carries fewer than eight bits: no byte ends there.
  if (body.length % 4 === 1) return null;
  const bytes = new Uint8Array(Math.floor((body.length * 6) / 8));
  let buffer = 0;
  let bits = 0;
  let at = 0;
  for (const char of body) {
    buffer = (buffer << 6) | (VALUES.get(char) ?? 0);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[at] = (buffer >> bits) & 0xff;
      at += 1;
    }
  }
  return bytes;
}
