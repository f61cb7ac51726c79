import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { decodeBase64Url } from './base64url.ts';
import { PINNED_BARCODE_KEYS } from './keySet.ts';
import { CURVE_ORDER } from './p256.ts';
import { peekKeyId, verifyBarcode, verifyBeacon, type BarcodeKeySet } from './verify.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

const NOW = 1_900_000_000;
const KID = 'op-test-1';
const BASE = { v: 1, t: 'identity', k: KID, j: 'code-1', p: 'player-1', i: 'identity-1', n: 'Mira', ia: NOW - 60, ea: NOW + 600 };

type Payload = Record<string, unknown>;

const b64url = (bytes: Uint8Array) => Buffer.from(bytes).toString('base64url');
const encode = (payload: Payload) => Buffer.from(JSON.stringify(payload)).toString('base64url');

/** A code signed by the test backend's own key, which only the backend holds. */
async function signed(payload: Payload, prefix = 'OP1'): Promise<string> {
  return ((await backend.control('POST', '/barcodes/sign', { payload, prefix })) as { wire: string }).wire;
}

async function signedEncoded(encoded: string): Promise<string> {
  return ((await backend.control('POST', '/barcodes/sign', { encoded })) as { wire: string }).wire;
}

function withSignature(wire: string, signature: Uint8Array): string {
  const [prefix, payload] = wire.split('.');
  return `${prefix}.${payload}.${b64url(signature)}`;
}

function toBytes(value: bigint, length = 32): Uint8Array {
  return Uint8Array.from(Buffer.from(value.toString(16).padStart(length * 2, '0'), 'hex'));
}

function signatureOf(wire: string): { r: bigint; s: bigint } {
  const bytes = decodeBase64Url(wire.split('.')[2] ?? '') as Uint8Array;
  const big = (b: Uint8Array) => BigInt(`0x${Buffer.from(b).toString('hex')}`);
  return { r: big(bytes.subarray(0, 32)), s: big(bytes.subarray(32)) };
}

function highS(wire: string): string {
  const { r, s } = signatureOf(wire);
  const flipped = s > CURVE_ORDER / 2n ? s : CURVE_ORDER - s;
  return withSignature(wire, Uint8Array.from([...toBytes(r), ...toBytes(flipped)]));
}

function der(wire: string): string {
  const { r, s } = signatureOf(wire);
  const integer = (v: bigint) => {
    const bytes = [...toBytes(v)];
    while (bytes.length > 1 && bytes[0] === 0 && (bytes[1] ?? 0) < 0x80) bytes.shift();
    if ((bytes[0] ?? 0) >= 0x80) bytes.unshift(0);
    return [0x02, bytes.length, ...bytes];
  };
  const body = [...integer(r), ...integer(s)];
  return withSignature(wire, Uint8Array.from([0x30, body.length, ...body]));
}

/** Signed with a key of our own that claims the test key's id. */
async function forged(payload: Payload): Promise<string> {
  const pair = await crypto.subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign', 'verify']);
  const encoded = encode(payload);
  const signature = await crypto.subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, pair.privateKey, new TextEncoder().encode(encoded));
  return `OP1.${encoded}.${b64url(new Uint8Array(signature))}`;
}

function compressed(hex: string): string {
  const y = BigInt(`0x${hex.slice(66)}`);
  return `${y & 1n ? '03' : '02'}${hex.slice(2, 66)}`;
}

const testKey = PINNED_BARCODE_KEYS.get(KID) as string;

describe('verifyBarcode', () => {
  it('accepts a code signed by the test key with its built-in public half, trimmed and mapped', async () => {
    const ok = await signed({ ...BASE, u: 'https://media.test/mira.png' });
    const result = await verifyBarcode(`  \n${ok}\t `, PINNED_BARCODE_KEYS, NOW);
    expect(result).toEqual({
      ok: true,
      barcode: {
        wire: ok,
        id: 'code-1',
        keyId: KID,
        target: 'identity',
        playerId: 'player-1',
        identityId: 'identity-1',
        name: 'Mira',
        thumbnailUri: null,
        imageUrl: 'https://media.test/mira.png',
        circleId: null,
        circleName: null,
        circleType: null,
        issuedAt: NOW - 60,
        expiresAt: NOW + 600,
      },
    });

    const circle = await signed({ ...BASE, t: 'circle', c: 'rowers', cn: 'Rowers', ct: 'Community', th: 'AAAA', ia: 'soon', u: 7 });
    expect(await verifyBarcode(circle, PINNED_BARCODE_KEYS, NOW)).toMatchObject({
      ok: true,
      barcode: { target: 'circle', circleId: 'rowers', circleName: 'Rowers', circleType: 'Community', thumbnailUri: 'data:image/jpeg;base64,AAAA', issuedAt: 0, imageUrl: null },
    });
  });

  it('reports the first failing check, in order', async () => {
    const good = await signed(BASE);
    const [, goodPayload, goodSignature] = good.split('.');
    const otherKeyOnly: BarcodeKeySet = new Map([['op-other', testKey]]);
    const notAPoint: BarcodeKeySet = new Map([[KID, `04${'11'.repeat(64)}`]]);
    const compressedKey: BarcodeKeySet = new Map([[KID, compressed(testKey)]]);
    const zeroR = withSignature(good, Uint8Array.from([...toBytes(0n), ...toBytes(signatureOf(good).s)]));
    const rAboveOrder = withSignature(good, Uint8Array.from([...toBytes(CURVE_ORDER), ...toBytes(signatureOf(good).s)]));
    const cases: Array<[string, string | Promise<string>, BarcodeKeySet, string]> = [
      ['four parts', `${good}.x`, PINNED_BARCODE_KEYS, 'malformed'],
      ['two parts', `OP1.${goodPayload}`, PINNED_BARCODE_KEYS, 'malformed'],
      ['another prefix', good.replace(/^OP1/, 'OP2'), PINNED_BARCODE_KEYS, 'malformed'],
      ['a beacon offered as a code', signed(BASE, 'OPP1'), PINNED_BARCODE_KEYS, 'malformed'],
      ['a payload that is not base64url', `OP1.${goodPayload}*.${goodSignature}`, PINNED_BARCODE_KEYS, 'malformed'],
      ['a payload of an impossible length', `OP1.A${goodPayload}.${goodSignature}`, PINNED_BARCODE_KEYS, 'malformed'],
      ['a payload that is not JSON', signedEncoded(Buffer.from('not json').toString('base64url')), PINNED_BARCODE_KEYS, 'malformed'],
      ['a JSON payload that is not an object', signedEncoded(encode([1, 2] as unknown as Payload)), PINNED_BARCODE_KEYS, 'malformed'],
      ['a payload that is not UTF-8', signedEncoded(b64url(Uint8Array.from([0x7b, 0xff, 0x7d]))), PINNED_BARCODE_KEYS, 'malformed'],
      ['a key id that is not text', signed({ ...BASE, k: 1 }), PINNED_BARCODE_KEYS, 'malformed'],
      // The key is looked up before version, expiry and fields are read.
      ['an unknown key id with everything else wrong', signed({ k: 'op-next', v: 2, n: '' }), PINNED_BARCODE_KEYS, 'unknown_key'],
      ['a key id only the prototype has', signed({ ...BASE, k: 'constructor' }), PINNED_BARCODE_KEYS, 'unknown_key'],
      ['a good code under a key id it does not name', good, otherKeyOnly, 'unknown_key'],
      ['version 2 with a bad signature', forged({ ...BASE, v: 2 }), PINNED_BARCODE_KEYS, 'bad_signature'],
      ['signed by another key', forged(BASE), PINNED_BARCODE_KEYS, 'bad_signature'],
      ['a DER signature', der(good), PINNED_BARCODE_KEYS, 'bad_signature'],
      ['a signature of 63 bytes', withSignature(good, (decodeBase64Url(goodSignature ?? '') as Uint8Array).subarray(1)), PINNED_BARCODE_KEYS, 'bad_signature'],
      ['a signature that is not base64url', `${good}!`, PINNED_BARCODE_KEYS, 'bad_signature'],
      ['r of zero', zeroR, PINNED_BARCODE_KEYS, 'bad_signature'],
      ['r at the curve order', rAboveOrder, PINNED_BARCODE_KEYS, 'bad_signature'],
      ['a key that is no curve point', good, notAPoint, 'bad_signature'],
      ['a payload changed after signing', `OP1.${encode({ ...BASE, n: 'Mallory' })}.${goodSignature}`, PINNED_BARCODE_KEYS, 'bad_signature'],
      ['version 2', signed({ ...BASE, v: 2 }), PINNED_BARCODE_KEYS, 'unsupported'],
      ['version as text', signed({ ...BASE, v: '1' }), PINNED_BARCODE_KEYS, 'unsupported'],
      ['another target', signed({ ...BASE, t: 'event' }), PINNED_BARCODE_KEYS, 'unsupported'],
      ['expiring this very second', signed({ ...BASE, ea: NOW }), PINNED_BARCODE_KEYS, 'expired'],
      ['without an expiry', signed({ ...BASE, ea: undefined }), PINNED_BARCODE_KEYS, 'expired'],
      ['an expiry as text', signed({ ...BASE, ea: String(NOW + 600) }), PINNED_BARCODE_KEYS, 'expired'],
      ['an empty name', signed({ ...BASE, n: '' }), PINNED_BARCODE_KEYS, 'malformed'],
      ['no id', signed({ ...BASE, j: undefined }), PINNED_BARCODE_KEYS, 'malformed'],
      ['a player id that is not text', signed({ ...BASE, p: 42 }), PINNED_BARCODE_KEYS, 'malformed'],
      ['a high-S signature', highS(good), PINNED_BARCODE_KEYS, 'ok'],
      ['a compressed key', good, compressedKey, 'ok'],
      ['expiring next second', signed({ ...BASE, ea: NOW + 1 }), PINNED_BARCODE_KEYS, 'ok'],
    ];
    const outcomes = [];
    for (const [name, wire, keys, expected] of cases) {
      const result = await verifyBarcode(await wire, keys, NOW);
      outcomes.push([name, result.ok ? 'ok' : result.problem, expected]);
    }
    expect(outcomes.map(([name, got]) => [name, got])).toEqual(outcomes.map(([name, , expected]) => [name, expected]));
  });
});

describe('verifyBeacon', () => {
  it('verifies a beacon without reading a target, and refuses a code offered as a beacon', async () => {
    const { t: _t, ...beaconFields } = BASE;
    const beacon = await signed({ ...beaconFields, c: 'rowers', cn: 'ignored' }, 'OPP1');
    expect(await verifyBeacon(beacon, PINNED_BARCODE_KEYS, NOW)).toEqual({
      ok: true,
      beacon: { wire: beacon, id: 'code-1', playerId: 'player-1', identityId: 'identity-1', name: 'Mira', imageUrl: null, circleId: 'rowers', issuedAt: NOW - 60, expiresAt: NOW + 600 },
    });
    expect(await verifyBeacon(await signed(BASE), PINNED_BARCODE_KEYS, NOW)).toEqual({ ok: false, problem: 'malformed' });
    expect(await verifyBeacon(await signed({ ...beaconFields, ea: NOW }, 'OPP1'), PINNED_BARCODE_KEYS, NOW)).toEqual({ ok: false, problem: 'expired' });
  });
});

describe('peekKeyId', () => {
  it('reads the key id and nothing else', () => {
    const payload = encode({ k: 'op-next', v: 9 });
    expect(peekKeyId(` OP1.${payload}.not-even-a-signature `)).toBe('op-next');
    expect(peekKeyId(`OPP1.${payload}.x`, 'OPP1')).toBe('op-next');
    expect(peekKeyId(`OPP1.${payload}.x`)).toBeNull();
    expect(peekKeyId(`OP1.${encode({ k: 3 })}.x`)).toBeNull();
    expect(peekKeyId(`OP1.${payload}`)).toBeNull();
    expect(peekKeyId('OP1.%%%.x')).toBeNull();
  });
});
