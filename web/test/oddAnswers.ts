import fc from 'fast-check';
import type { Declared, Reader } from '../platform/shape.ts';
import { isRecord } from '../platform/records.ts';
import { calendarDay } from '../api/time.ts';
import { LEAKED_TEXTS, LEAKS } from './leaks.ts';

// Answers of unexpected shapes, made from a valid one: fields changed at random to values of
// other types, taken away, list entries repeated and ids spoilt. And the check that what a
// reader made of such an answer is of the types its declaration names.

type Path = ReadonlyArray<string | number>;

function pathsOf(value: unknown, path: Path = [], out: Path[] = []): Path[] {
  out.push(path);
  if (Array.isArray(value)) value.forEach((entry, i) => pathsOf(entry, [...path, i], out));
  else if (isRecord(value)) for (const [name, entry] of Object.entries(value)) pathsOf(entry, [...path, name], out);
  return out;
}

function at(value: unknown, path: Path): unknown {
  return path.reduce<unknown>((node, step) => (node !== null && typeof node === 'object' ? (node as Record<string, unknown>)[step] : undefined), value);
}

// A copy without shared parts (structuredClone keeps them): one place changed is one place.
function copy(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(copy);
  if (isRecord(value)) return Object.fromEntries(Object.entries(value).map(([name, entry]) => [name, copy(entry)]));
  return value;
}

const LONG_TEXT = `${'Ünïcødé ✓ '.repeat(400)}\u202e\u0000end`;

// What every object has (its prototype's): as a text looked up in a table, or as a field's name.
const PROTOTYPE_NAMES = ['constructor', 'toString', '__proto__', 'hasOwnProperty', 'valueOf'];

/** Texts that look like something else; `spoken` leaves out those a screen must never show. */
function oddTexts(spoken: boolean): string[] {
  const texts = ['', ' ', 'false', 'true', '0', '-1', '1e309', 'null', '2026-13-45T99:99:99', 'not a date', '../..', 'a/b?c=d#e', LONG_TEXT, 'Everyone', 'Owner', ...PROTOTYPE_NAMES];
  return spoken ? texts : [...texts, ...LEAKED_TEXTS];
}

/** A value of some type, JSON-like unless `json` is false (then also NaN, Infinity, undefined). */
export function oddValue({ json = false, spoken = false }: { json?: boolean; spoken?: boolean } = {}): fc.Arbitrary<unknown> {
  const numbers = json ? fc.oneof(fc.integer(), fc.double({ noNaN: true, noDefaultInfinity: true })) : fc.oneof(fc.integer(), fc.double());
  const plainText = fc.string({ maxLength: 12 }).filter((t) => !spoken || !LEAKS.test(t));
  const leaf = fc.oneof(fc.constant(null), numbers, fc.boolean(), plainText, fc.constantFrom(...oddTexts(spoken)));
  const nested = fc.oneof(
    fc.constant({}),
    fc.constant([]),
    fc.array(leaf, { maxLength: 3 }),
    fc.dictionary(fc.constantFrom('id', 'name', 'x', 'items', 'type', ...PROTOTYPE_NAMES), leaf, { maxKeys: 3, noNullPrototype: true }),
  );
  return json ? fc.oneof(leaf, nested) : fc.oneof(leaf, nested, fc.constant(undefined));
}

type Change = { kind: 'set'; value: unknown } | { kind: 'delete' } | { kind: 'repeat' } | { kind: 'spoilIds'; value: unknown };

function changeOf(options: { json?: boolean; spoken?: boolean }): fc.Arbitrary<Change> {
  return fc.oneof(
    { weight: 5, arbitrary: oddValue(options).map((value): Change => ({ kind: 'set', value })) },
    { weight: 2, arbitrary: fc.constant<Change>({ kind: 'delete' }) },
    { weight: 2, arbitrary: fc.constant<Change>({ kind: 'repeat' }) },
    { weight: 2, arbitrary: fc.constantFrom<unknown>('', null, 7, {}, [], 'same-id').map((value): Change => ({ kind: 'spoilIds', value })) },
  );
}

const isIdName = (name: string) => name === 'id' || /Id$/.test(name);

function apply(root: unknown, path: Path, change: Change): unknown {
  if (path.length === 0) return change.kind === 'set' ? change.value : applyHere(root, change);
  const parent = at(root, path.slice(0, -1)) as Record<string | number, unknown> | unknown[];
  const step = path[path.length - 1] as string | number;
  if (change.kind === 'delete') {
    if (Array.isArray(parent)) parent.splice(step as number, 1);
    else delete (parent as Record<string, unknown>)[step];
  } else if (change.kind === 'set') {
    (parent as Record<string | number, unknown>)[step] = change.value;
  } else {
    applyHere((parent as Record<string | number, unknown>)[step], change);
  }
  return root;
}

function applyHere(node: unknown, change: Change): unknown {
  if (change.kind === 'repeat' && Array.isArray(node) && node.length > 0) node.push(copy(node[0]));
  if (change.kind === 'spoilIds' && isRecord(node)) {
    for (const name of Object.keys(node)) if (isIdName(name)) node[name] = change.value;
  }
  if (change.kind === 'spoilIds' && Array.isArray(node)) {
    for (const entry of node) if (isRecord(entry)) for (const name of Object.keys(entry)) if (isIdName(name)) entry[name] = change.value;
  }
  return node;
}

/**
 * Answers made from `sample` by one to five changes, each at a place picked anew in what the
 * earlier changes left. `json` keeps them to what a JSON answer can hold; `spoken` keeps out
 * the texts "undefined", "NaN" and "[object Object]", which a screen must never show.
 */
export function oddAnswers(sample: unknown, options: { json?: boolean; spoken?: boolean } = {}): fc.Arbitrary<unknown> {
  return fc.array(fc.tuple(fc.nat(), changeOf(options)), { minLength: 1, maxLength: 5 }).map((changes) => {
    let answer = copy(sample);
    for (const [pick, change] of changes) {
      const paths = pathsOf(answer);
      answer = apply(answer, paths[pick % paths.length] as Path, change);
    }
    return answer;
  });
}

/**
 * Answers made from `sample` by changing every place in it with a chance of `rate` (picked per
 * answer): many fields odd at once, as an answer of another version is, where `oddAnswers`
 * tries a few changes at a time.
 */
export function oddThroughout(sample: unknown, options: { json?: boolean; spoken?: boolean } = {}): fc.Arbitrary<unknown> {
  // Deepest and last first: a change never moves a place still to come.
  const places = pathsOf(sample).reverse();
  const draws = fc.array(fc.tuple(fc.double({ min: 0, max: 1, noNaN: true }), changeOf(options)), { minLength: places.length, maxLength: places.length });
  return fc.tuple(fc.constantFrom(0.05, 0.15, 0.3), draws).map(([rate, drawn]) => {
    let answer = copy(sample);
    places.forEach((path, i) => {
      const [chance, change] = drawn[i] as [number, Change];
      if (chance < rate) answer = apply(answer, path, change);
    });
    return answer;
  });
}

const show = (value: unknown) => {
  try {
    return JSON.stringify(value)?.slice(0, 80) ?? String(value);
  } catch {
    return String(value);
  }
};

/** Where `value` is not of the types `of` declares, one line each; none when it is. */
export function shapeProblems(of: Reader<unknown>, value: unknown, where = 'answer'): string[] {
  const declared: Declared = of.declared;
  const problems: string[] = [];
  const wrong = (what: string) => problems.push(`${where}: ${what}, got ${show(value)}`);
  if (value === null || value === undefined) {
    if (declared.key) wrong('a field the record cannot do without is missing');
    else if (declared.fallback !== undefined && declared.fallback !== null) wrong('missing, though it has a default');
    return problems;
  }
  if (declared.fallback !== undefined && Object.is(value, declared.fallback)) return problems;
  switch (declared.kind) {
    case 'text':
      if (typeof value !== 'string' || (value === '' && !declared.empty)) wrong('not a text');
      break;
    case 'instant':
      // The platform's parser reads "10" or "2026-02-30" as some date too: a backend instant begins with a day that exists.
      if (typeof value !== 'string' || Number.isNaN(new Date(value).getTime()) || calendarDay(value.slice(0, 10)) === null) wrong('not an instant');
      break;
    case 'flag':
      if (typeof value !== 'boolean') wrong('not a flag');
      break;
    case 'number':
      if (typeof value !== 'number' || !Number.isFinite(value)) wrong('not a finite number');
      break;
    case 'count':
      if (typeof value !== 'number' || !Number.isInteger(value) || value < 0) wrong('not a count');
      break;
    case 'oneOf':
      if (!(declared.values ?? []).includes(value)) wrong('not one of its values');
      break;
    case 'texts':
      if (!Array.isArray(value) || value.some((entry) => typeof entry !== 'string')) wrong('not a list of texts');
      break;
    case 'textMap':
      if (!isRecord(value) || Object.values(value).some((entry) => typeof entry !== 'string')) wrong('not a record of texts');
      break;
    case 'scalars':
      if (!isRecord(value) || Object.values(value).some((entry) => !['string', 'boolean'].includes(typeof entry) && !Number.isFinite(entry))) wrong('not a record of texts, numbers and flags');
      break;
    case 'items':
    case 'list': {
      if (!Array.isArray(value)) {
        wrong('not a list');
        break;
      }
      const seen = new Set<unknown>();
      value.forEach((entry: unknown, i) => {
        if (entry === null || entry === undefined) problems.push(`${where}[${i}]: an entry that is nothing`);
        else problems.push(...shapeProblems(declared.of as Reader<unknown>, entry, `${where}[${i}]`));
        if (declared.kind !== 'list') return;
        const id = isRecord(entry) ? entry[declared.by ?? 'id'] : undefined;
        if (typeof id !== 'string' || id === '') problems.push(`${where}[${i}]: no id in ${declared.by ?? 'id'}`);
        else if (seen.has(id)) problems.push(`${where}[${i}]: id ${show(id)} a second time`);
        seen.add(id);
      });
      break;
    }
    case 'record': {
      if (!isRecord(value)) {
        wrong('not a record');
        break;
      }
      const fields = declared.fields ?? {};
      for (const name of Object.keys(value)) if (!(name in fields)) problems.push(`${where}.${name}: not declared, copied from the answer`);
      for (const [name, field] of Object.entries(fields)) problems.push(...shapeProblems(field, value[name], `${where}.${name}`));
      break;
    }
  }
  return problems;
}
