import { isRecord } from './records.ts';

// Declared shapes: what the client reads of a value that comes from outside (a backend answer,
// a record another version stored) is written once, as readers put together, and the type the
// rest of the client uses is inferred from that declaration. A reader never throws: a field of
// the wrong type reads as missing (or as its default) and the record stays; a record without a
// field it cannot do without (an id that goes into an address) reads as null and is left out of
// any list. Each combinator is marked free of side effects, so a declaration no code of a chunk
// reads is left out of it (the first screen loads the sign-in modules, not every answer of them).

/** What a reader gives, so that a test can check every answer against the declaration. */
export interface Declared {
  readonly kind: 'text' | 'flag' | 'number' | 'count' | 'instant' | 'oneOf' | 'texts' | 'textMap' | 'scalars' | 'list' | 'items' | 'record' | 'unread';
  /** `oneOf`: the values it gives. */
  readonly values?: readonly unknown[];
  /** `list`, `items`: the reader of each entry; `list`: the id field that is there once per entry. */
  readonly of?: Reader<unknown>;
  readonly by?: string;
  /** `record`: its fields. */
  readonly fields?: Readonly<Record<string, Reader<unknown>>>;
  /** The record is left out without it. */
  readonly key?: boolean;
  /** Never missing: a value of the wrong type reads as this (undefined: it may be missing). */
  readonly fallback?: unknown;
  /** `text`: the empty text is a text too. */
  readonly empty?: boolean;
  /** Read under the first of these names that holds a value (the field's own name by default). */
  readonly names?: readonly string[];
}

export interface Reader<T> {
  (value: unknown): T;
  readonly declared: Declared;
}

declare const KEY: unique symbol;

/** A field the record is left out without: its reader's value, never null, in the record's type. */
export type KeyReader<T> = Reader<T | null> & { readonly [KEY]: T };

type Out<R> = R extends { readonly [KEY]: infer T } ? T : R extends Reader<infer T> ? T : never;
type Simplify<T> = { [K in keyof T]: T[K] } & {};
type OptionalNames<F> = { [K in keyof F]: undefined extends Out<F[K]> ? K : never }[keyof F];

/** The record a shape of these fields gives: a field whose reader may give nothing is optional. */
export type ShapeOf<F> = Simplify<
  { -readonly [K in Exclude<keyof F, OptionalNames<F>>]: Out<F[K]> } & { -readonly [K in OptionalNames<F>]?: Exclude<Out<F[K]>, undefined> }
>;

/** What a reader gives when it gives something: the type a declaration stands for. */
export type Read<R> = NonNullable<Out<R>>;

export type FieldReaders = Readonly<Record<string, Reader<unknown>>>;

/** A reader of its own, for a value no combination below reads; `declared` says what it gives. */
/* @__NO_SIDE_EFFECTS__ */
export function reader<T>(declared: Declared, read: (value: unknown) => T): Reader<T> {
  return Object.assign((value: unknown) => read(value), { declared });
}

/**
 * A value kept as it came, for the one who reads it next by a shape of its own (a member cache
 * holds the items of whichever list stored them); nothing reads as null.
 */
export const unread: Reader<unknown> = reader({ kind: 'unread' }, (value) => value ?? null);

/** A text that is not empty, else null. */
export const text: Reader<string | null> = reader({ kind: 'text' }, (value) => (typeof value === 'string' && value !== '' ? value : null));

/** A text with more in it than blanks, else null: a name or a key of blanks names nothing. */
export const nonBlank: Reader<string | null> = reader({ kind: 'text' }, (value) => (typeof value === 'string' && value.trim() !== '' ? value : null));

/** Any text, the empty one too (a value the client wrote itself, words shown as they come); else null. */
export const anyText: Reader<string | null> = reader({ kind: 'text', empty: true }, (value) => (typeof value === 'string' ? value : null));

/** True only for true: a flag of another type is off. */
export const flag: Reader<boolean> = reader({ kind: 'flag', fallback: false }, (value) => value === true);

/** A flag, or nothing when the value is no flag (a field the record then leaves out). */
export const maybeFlag: Reader<boolean | undefined> = reader({ kind: 'flag' }, (value) => (typeof value === 'boolean' ? value : undefined));

/** A finite number, else null. */
export const finite: Reader<number | null> = reader({ kind: 'number' }, (value) =>
  typeof value === 'number' && Number.isFinite(value) ? value : null,
);

/** A count: a finite number rounded down, never below 0; null for anything that is no number. */
export const count: Reader<number | null> = reader({ kind: 'count' }, (value) => {
  const number = finite(value);
  return number === null ? null : Math.max(0, Math.floor(number));
});

/** One of the values given, else null. */
/* @__NO_SIDE_EFFECTS__ */
export function oneOf<const V>(values: readonly V[]): Reader<V | null> {
  return reader({ kind: 'oneOf', values }, (value) => (values.includes(value as V) ? (value as V) : null));
}

/** The texts of a list that are not empty; anything but a list reads as none. */
export const texts: Reader<string[]> = reader({ kind: 'texts', fallback: [] }, (value) =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === 'string' && entry !== '') : [],
);

/** A record's values as texts (numbers and flags written out, nothing as empty); records and lists in it are left out. */
export const textMap: Reader<Record<string, string>> = reader({ kind: 'textMap', fallback: {} }, (value) => {
  const out: Record<string, string> = {};
  if (!isRecord(value)) return out;
  for (const [name, entry] of Object.entries(value)) {
    if (entry === null || entry === undefined) out[name] = '';
    else if (typeof entry === 'string' || typeof entry === 'number' || typeof entry === 'boolean') out[name] = String(entry);
  }
  return out;
});

/** A record's texts, finite numbers and flags as they are; anything else in it (records, lists, nothing) is left out. */
export const scalars: Reader<Record<string, string | number | boolean>> = reader({ kind: 'scalars', fallback: {} }, (value) => {
  const out: Record<string, string | number | boolean> = {};
  if (!isRecord(value)) return out;
  for (const [name, entry] of Object.entries(value)) {
    if (typeof entry === 'string' || typeof entry === 'boolean' || (typeof entry === 'number' && Number.isFinite(entry))) out[name] = entry;
  }
  return out;
});

/* @__NO_SIDE_EFFECTS__ */
function derived<T>(of: Reader<unknown>, more: Partial<Declared>, read: (value: unknown) => T): Reader<T> {
  return reader({ ...of.declared, ...more }, read);
}

/** The reader's value, or `fallback` where it gives nothing. */
/* @__NO_SIDE_EFFECTS__ */
export function or<T, const F>(of: Reader<T>, fallback: F): Reader<NonNullable<T> | F> {
  return derived(of, { fallback }, (value) => of(value) ?? fallback);
}

/** A field the record cannot do without. */
/* @__NO_SIDE_EFFECTS__ */
export function key<T>(of: Reader<T | null | undefined>): KeyReader<T> {
  return derived(of, { key: true }, of) as KeyReader<T>;
}

/** A field read under other names than its own: the first that holds a value. */
/* @__NO_SIDE_EFFECTS__ */
export function from<T>(names: readonly string[], of: Reader<T>): Reader<T> {
  return derived(of, { names }, of);
}

/** Nothing, so the record leaves the field out, where the reader gives null. */
/* @__NO_SIDE_EFFECTS__ */
export function maybe<T>(of: Reader<T | null>): Reader<T | undefined> {
  return derived(of, { fallback: undefined }, (value) => of(value) ?? undefined);
}

/** Left out of the record where the answer has no such field; read by `of` where it has one. */
/* @__NO_SIDE_EFFECTS__ */
export function optional<T>(of: Reader<T>): Reader<T | undefined> {
  return derived(of, { fallback: undefined }, (value) => (value === undefined ? undefined : of(value)));
}

/** The entries of a list that read as something; anything but a list reads as none. */
/* @__NO_SIDE_EFFECTS__ */
export function items<T>(of: Reader<T | null | undefined>): Reader<T[]> {
  return reader({ kind: 'items', of, fallback: [] }, (value) =>
    Array.isArray(value) ? value.map(of).filter((entry): entry is T => entry !== null && entry !== undefined) : [],
  );
}

/**
 * A list whose rows are opened, marked and keyed by an id: the entries that read as records
 * whose `by` field is a non-empty text, each id once (the first kept).
 */
/* @__NO_SIDE_EFFECTS__ */
export function list<T extends object>(of: Reader<T | null>, by: keyof T & string = 'id' as keyof T & string): Reader<T[]> {
  const entries = items(of);
  return reader({ kind: 'list', of, by, fallback: [] }, (value) => {
    const seen = new Set<unknown>();
    return entries(value).filter((entry) => {
      const id = (entry as Record<string, unknown>)[by];
      if (typeof id !== 'string' || id === '' || seen.has(id)) return false;
      seen.add(id);
      return true;
    });
  });
}

/** A list as `of` reads it, or null where the answer holds no list there. */
/* @__NO_SIDE_EFFECTS__ */
export function whereList<T>(of: Reader<T[]>): Reader<T[] | null> {
  return derived(of, { fallback: undefined }, (value) => (Array.isArray(value) ? of(value) : null));
}

/**
 * A record of the declared fields, each read by its reader; fields the declaration does not
 * name are not kept. Null for a value that is no record, or lacks one of its `key` fields.
 */
/* @__NO_SIDE_EFFECTS__ */
export function shape<F extends FieldReaders>(fields: F): Reader<ShapeOf<F> | null> {
  return reader({ kind: 'record', fields }, (value) => {
    if (!isRecord(value)) return null;
    const out: Record<string, unknown> = {};
    for (const [name, field] of Object.entries(fields)) {
      let raw: unknown;
      for (const source of field.declared.names ?? [name]) {
        raw = Object.hasOwn(value, source) ? value[source] : undefined;
        if (raw !== undefined && raw !== null) break;
      }
      const read = field(raw);
      if (read === null || read === undefined) {
        if (field.declared.key) return null;
        if (read === undefined) continue;
      }
      out[name] = read;
    }
    return out as ShapeOf<F>;
  });
}

/** A shape's record, or the record of no fields read from nothing where the value is none. */
/* @__NO_SIDE_EFFECTS__ */
export function always<T>(of: Reader<T | null>): Reader<T> {
  return derived(of, { fallback: {} }, (value) => of(value) ?? (of({}) as T));
}
