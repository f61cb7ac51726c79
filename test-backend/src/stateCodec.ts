import { createPrivateKey, createPublicKey, createSecretKey, KeyObject, type JsonWebKey } from 'node:crypto';

// The backend's state as JSON text and back, exactly: Maps, Sets, keys and values JSON has no
// word for are written as one-key objects tagged "$...", and an object reached a second time
// (the same record held in two lists, or by two slices) is written as a reference to its first
// place, so that after reading a change made through one holder still shows through the other.
//
// Objects are numbered in the order they are first met, depth first; reading meets them in the
// same order and numbers them alike, so a reference needs no number written beside its target.

export class StateCodecError extends Error {}

const TAGS = ['$map', '$set', '$key', '$object', '$ref', '$number', '$undefined'] as const;
type Tag = (typeof TAGS)[number];

function isPlain(value: object): value is Record<string, unknown> {
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

/** Whether a plain object would read back as one of the tags: those are wrapped in `$object`. */
function looksTagged(value: Record<string, unknown>): boolean {
  const keys = Object.keys(value);
  return keys.length === 1 && (TAGS as readonly string[]).includes(keys[0]!);
}

export function encodeState(value: unknown): unknown {
  const seen = new Map<object, number>();
  const encode = (v: unknown, path: string): unknown => {
    switch (typeof v) {
      case 'string':
      case 'boolean':
        return v;
      case 'number':
        return Number.isFinite(v) && !Object.is(v, -0) ? v : { $number: Object.is(v, -0) ? '-0' : String(v) };
      case 'undefined':
        return { $undefined: true };
      case 'object': {
        if (v === null) return null;
        const known = seen.get(v);
        if (known !== undefined) return { $ref: known };
        seen.set(v, seen.size);
        if (Array.isArray(v)) return v.map((item, i) => encode(item, `${path}[${i}]`));
        if (v instanceof Map) return { $map: [...v].map(([k, item], i) => [encode(k, `${path}<key ${i}>`), encode(item, `${path}<${i}>`)]) };
        if (v instanceof Set) return { $set: [...v].map((item, i) => encode(item, `${path}<${i}>`)) };
        if (v instanceof KeyObject) return { $key: { type: v.type, jwk: v.export({ format: 'jwk' }) } };
        if (isPlain(v)) {
          const fields = Object.fromEntries(Object.entries(v).map(([k, item]) => [k, encode(item, `${path}.${k}`)]));
          return looksTagged(v) ? { $object: fields } : fields;
        }
        throw new StateCodecError(`${path} is a ${v.constructor?.name ?? 'object'}, which the state file cannot hold`);
      }
      default:
        throw new StateCodecError(`${path} is a ${typeof v}, which the state file cannot hold`);
    }
  };
  return encode(value, 'state');
}

function keyFrom(raw: unknown, path: string): KeyObject {
  const { type, jwk } = (raw ?? {}) as { type?: unknown; jwk?: JsonWebKey };
  if (typeof jwk !== 'object' || jwk === null) throw new StateCodecError(`${path} is a key without its JWK`);
  try {
    if (type === 'private') return createPrivateKey({ key: jwk, format: 'jwk' });
    if (type === 'public') return createPublicKey({ key: jwk, format: 'jwk' });
    if (type === 'secret' && typeof jwk.k === 'string') return createSecretKey(Buffer.from(jwk.k, 'base64url'));
  } catch (error) {
    throw new StateCodecError(`${path} is a key that does not read: ${(error as Error).message}`);
  }
  throw new StateCodecError(`${path} is a key of unknown type ${String(type)}`);
}

export function decodeState(value: unknown): unknown {
  const objects: unknown[] = [];
  /** Numbers an object before its contents are read, as the writer did. */
  const placed = <T,>(made: T): T => {
    objects.push(made);
    return made;
  };
  const list = (raw: unknown, path: string): unknown[] => {
    if (!Array.isArray(raw)) throw new StateCodecError(`${path} is not a list`);
    return raw;
  };
  const decode = (v: unknown, path: string): unknown => {
    if (typeof v !== 'object' || v === null) return v;
    if (Array.isArray(v)) {
      const out = placed<unknown[]>([]);
      v.forEach((item, i) => out.push(decode(item, `${path}[${i}]`)));
      return out;
    }
    const fields = v as Record<string, unknown>;
    const keys = Object.keys(fields);
    const tag = keys.length === 1 && (TAGS as readonly string[]).includes(keys[0]!) ? (keys[0] as Tag) : null;
    const inner = tag === null ? undefined : fields[tag];
    switch (tag) {
      case '$ref': {
        if (typeof inner !== 'number' || !Number.isInteger(inner) || inner < 0 || inner >= objects.length) {
          throw new StateCodecError(`${path} refers to nothing written before it`);
        }
        return objects[inner];
      }
      case '$number':
        if (inner !== 'NaN' && inner !== 'Infinity' && inner !== '-Infinity' && inner !== '-0') throw new StateCodecError(`${path} is no number`);
        return Number(inner);
      case '$undefined':
        return undefined;
      case '$key':
        return placed(keyFrom(inner, path));
      case '$map': {
        const out = placed(new Map<unknown, unknown>());
        list(inner, path).forEach((pair, i) => {
          const [k, item] = list(pair, `${path}<${i}>`);
          const key = decode(k, `${path}<key ${i}>`);
          out.set(key, decode(item, `${path}<${i}>`));
        });
        return out;
      }
      case '$set': {
        const out = placed(new Set<unknown>());
        list(inner, path).forEach((item, i) => out.add(decode(item, `${path}<${i}>`)));
        return out;
      }
      case '$object':
      case null: {
        const source = tag === null ? fields : inner;
        if (typeof source !== 'object' || source === null || Array.isArray(source)) throw new StateCodecError(`${path} is not an object`);
        const out = placed<Record<string, unknown>>({});
        // Defined, not assigned: a field named __proto__ (a member may send one) stays a field.
        for (const [k, item] of Object.entries(source)) {
          Object.defineProperty(out, k, { value: decode(item, `${path}.${k}`), enumerable: true, writable: true, configurable: true });
        }
        return out;
      }
    }
  };
  return decode(value, 'state');
}
