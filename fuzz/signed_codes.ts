// Property harness for the signed-code parser: millions of codes mutated from a validly
// signed one (characters flipped, added, dropped, parts swapped, cut or repeated, spaces
// around) and random texts. The parser never throws; base64url decodes exactly as Node's
// decoder does whenever it accepts; and a changed code never verifies unless its payload
// text is the signed one and its signature decodes to the signed bytes.
// Usage: npx tsx fuzz/signed_codes.ts [executions] [seed]
import { decodeBase64Url } from '../web/codes/base64url.ts';
import { peekKeyId, verifyBarcode, verifyBeacon, type BarcodeKeySet } from '../web/codes/verify.ts';

const executions = Number(process.argv[2] ?? 10_000_000);
const seed = Number(process.argv[3] ?? 20_261_216);
// Verifying runs Web Crypto, far slower than parsing: one execution in this many also verifies.
const VERIFY_EVERY = 500;

// Deterministic, so a failure can be replayed with the same seed.
let state = seed >>> 0;
function random(n: number): number {
  state = (state + 0x6d2b79f5) >>> 0;
  let t = state;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return (((t ^ (t >>> 14)) >>> 0) % n) as number;
}

const b64url = (bytes: Uint8Array | string) => Buffer.from(bytes).toString('base64url');
const subtle = globalThis.crypto.subtle;
const pair = await subtle.generateKey({ name: 'ECDSA', namedCurve: 'P-256' }, false, ['sign', 'verify']);
const publicHex = Buffer.from(await subtle.exportKey('raw', pair.publicKey)).toString('hex');
const keys: BarcodeKeySet = new Map([['k1', publicHex]]);

async function signed(prefix: string, payload: object): Promise<{ wire: string; encoded: string; signature: Uint8Array }> {
  const encoded = b64url(JSON.stringify(payload));
  const signature = new Uint8Array(await subtle.sign({ name: 'ECDSA', hash: 'SHA-256' }, pair.privateKey, new TextEncoder().encode(encoded)));
  return { wire: `${prefix}.${encoded}.${b64url(signature)}`, encoded, signature };
}

const far = Math.floor(Date.now() / 1000) + 3600 * 24 * 365;
const fields = { v: 1, k: 'k1', j: 'code-1', p: 'player-1', i: 'identity-1', n: 'Ada ü 漢', ia: 1, ea: far };
const code = await signed('OP1', { ...fields, t: 'identity', c: 'circle-1', cn: 'Night Owls' });
const beacon = await signed('OPP1', fields);

function fail(what: string, input: string): never {
  console.error(`property broken: ${what}\ninput (JSON): ${JSON.stringify(input)}\nseed: ${seed}`);
  process.exit(1);
}

const ALPHABET = 'ABCabcxyz0189-_+/=. \t\n\u00fc\u6f22\ud83d\ude00\ud800%{}"\\:';
function mutate(wire: string): string {
  let text = wire;
  const rounds = 1 + random(4);
  for (let r = 0; r < rounds; r += 1) {
    const at = random(text.length + 1);
    switch (random(8)) {
      case 0:
        text = text.slice(0, at) + ALPHABET[random(ALPHABET.length)] + text.slice(at + 1);
        break;
      case 1:
        text = text.slice(0, at) + ALPHABET[random(ALPHABET.length)] + text.slice(at);
        break;
      case 2:
        text = text.slice(0, at) + text.slice(at + 1 + random(8));
        break;
      case 3: {
        const parts = text.split('.');
        const a = random(parts.length);
        const b = random(parts.length);
        [parts[a], parts[b]] = [parts[b] as string, parts[a] as string];
        text = parts.join('.');
        break;
      }
      case 4:
        text = text.slice(0, at);
        break;
      case 5:
        text = `${text}.${text.split('.')[random(3)] ?? ''}`;
        break;
      case 6:
        text = `${' \t\n'[random(3)]}${text}${' \t\n'[random(3)]}`;
        break;
      default:
        text = Array.from({ length: random(40) }, () => ALPHABET[random(ALPHABET.length)]).join('');
    }
  }
  return text;
}

function sameBytes(a: Uint8Array | null, b: Uint8Array): boolean {
  return a !== null && a.length === b.length && a.every((byte, i) => byte === b[i]);
}

// A code that verifies must carry the signed payload text and the signed signature bytes.
function boundToSigned(input: string, original: typeof code): boolean {
  const [, encoded = '', signatureText = ''] = input.trim().split('.');
  return encoded === original.encoded && sameBytes(decodeBase64Url(signatureText), original.signature);
}

if (!(await verifyBarcode(code.wire, keys)).ok || !(await verifyBeacon(beacon.wire, keys)).ok) fail('the signed code verifies', code.wire);

let verified = 0;
const started = Date.now();
for (let run = 0; run < executions; run += 1) {
  const isCode = random(4) !== 0;
  const original = isCode ? code : beacon;
  const input = mutate(original.wire);
  try {
    const keyId = peekKeyId(input, isCode ? 'OP1' : 'OPP1');
    if (keyId !== null && typeof keyId !== 'string') fail('peekKeyId gives a text or null', input);
    for (const part of input.split('.')) {
      const bytes = decodeBase64Url(part);
      if (bytes !== null && !sameBytes(bytes, Buffer.from(part, 'base64url'))) fail('base64url decodes as Node does', part);
    }
  } catch (error) {
    fail(`the parser threw ${String(error)}`, input);
  }
  if (run % VERIFY_EVERY === 0) {
    verified += 1;
    const result = await (isCode ? verifyBarcode(input, keys) : verifyBeacon(input, keys)).catch((error: unknown) =>
      fail(`verification rejected with ${String(error)}`, input),
    );
    if (result.ok && !boundToSigned(input, original)) fail('a changed code verifies', input);
  }
}
console.log(`fuzz-signed-code-execs: ${executions}`);
console.log(`fuzz-signed-code-verified: ${verified}`);
console.log(`fuzz-signed-code-seconds: ${Math.round((Date.now() - started) / 1000)}`);
