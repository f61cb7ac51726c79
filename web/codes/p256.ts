// The curve P-256 (secp256r1) as far as code verification needs it: its order, and public
// keys as SEC1 points. Web Crypto imports only uncompressed points everywhere, so compressed
// ones are expanded here; every point is checked to lie on the curve before it is used.

const P = 0xffffffff00000001000000000000000000000000ffffffffffffffffffffffffn;
const B = 0x5ac635d8aa3a93e7b3ebbd55769886bc651d06b0cc53b0f63bce3c3e27d2604bn;

/** The order of the curve's group: r and s of a signature lie in 1 to N - 1. */
export const CURVE_ORDER = 0xffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551n;

const HEX = /^(?:[0-9a-fA-F]{2})+$/;

export function bytesToBigInt(bytes: Uint8Array): bigint {
  let value = 0n;
  for (const byte of bytes) value = (value << 8n) | BigInt(byte);
  return value;
}

function bigIntToBytes(value: bigint, length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  let rest = value;
  for (let i = length - 1; i >= 0; i -= 1) {
    bytes[i] = Number(rest & 0xffn);
    rest >>= 8n;
  }
  return bytes;
}

function mod(value: bigint): bigint {
  const r = value % P;
  return r < 0n ? r + P : r;
}

function modPow(base: bigint, exponent: bigint): bigint {
  let result = 1n;
  let b = mod(base);
  let e = exponent;
  while (e > 0n) {
    if (e & 1n) result = (result * b) % P;
    b = (b * b) % P;
    e >>= 1n;
  }
  return result;
}

/** y² for a given x: x³ - 3x + b. */
function curveRight(x: bigint): bigint {
  return mod(x * x * x - 3n * x + B);
}

export function isOnCurve(x: bigint, y: bigint): boolean {
  return x >= 0n && x < P && y >= 0n && y < P && mod(y * y) === curveRight(x);
}

export function hexToBytes(hex: string): Uint8Array<ArrayBuffer> | null {
  if (!HEX.test(hex)) return null;
  const bytes = new Uint8Array(hex.length / 2);
  for (let i = 0; i < bytes.length; i += 1) bytes[i] = parseInt(hex.slice(2 * i, 2 * i + 2), 16);
  return bytes;
}

/**
 * A public key given as hexadecimal SEC1 text (65 bytes starting 04, or 33 bytes starting
 * 02 or 03) as the 65-byte uncompressed point, or null when it is no point of the curve.
 */
export function uncompressedPoint(hex: string): Uint8Array<ArrayBuffer> | null {
  const bytes = hexToBytes(hex.trim());
  if (bytes === null) return null;
  if (bytes.length === 65 && bytes[0] === 0x04) {
    const x = bytesToBigInt(bytes.subarray(1, 33));
    const y = bytesToBigInt(bytes.subarray(33));
    return isOnCurve(x, y) ? bytes : null;
  }
  if (bytes.length === 33 && (bytes[0] === 0x02 || bytes[0] === 0x03)) {
    const x = bytesToBigInt(bytes.subarray(1));
    if (x >= P) return null;
    const right = curveRight(x);
    // P ≡ 3 (mod 4), so a square root is one power away.
    let y = modPow(right, (P + 1n) / 4n);
    if (mod(y * y) !== right) return null;
    if ((y & 1n) !== BigInt(bytes[0] & 1)) y = P - y;
    const point = new Uint8Array(65);
    point[0] = 0x04;
    point.set(bigIntToBytes(x, 32), 1);
    point.set(bigIntToBytes(y, 32), 33);
    return point;
  }
  return null;
}
