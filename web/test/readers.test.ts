import { readFileSync } from 'node:fs';
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { Declared, Reader } from '../platform/shape.ts';
import { oddAnswers, oddThroughout, shapeProblems } from './oddAnswers.ts';
import { READER_SAMPLES } from './readerSamples.ts';

// Every reader of a backend answer and of a stored value, tried with answers made odd at random
// from a valid one: it never throws, and what it gives is of the types it declares. A failure
// prints the seed and the path that fast-check needs to run the same case again.

const RUNS = 200;

// The modules that read answers and stored values; their exported readers must all be sampled.
// An area that keeps a value of its own in storage, or reads one that comes from outside (a
// scanned code, a push message, what the chat service hands over), reads it in a module named here.
const MODULES = import.meta.glob<Record<string, unknown>>(
  ['../api/*.ts', '../platform/*.ts', '../state/*.ts', '../codes/queue.ts', '../codes/keySet.ts', '../codes/verify.ts', '../notifications/routing.ts', '../proximity/queue.ts', '../talk/calls.ts', '../talk/failureDetail.ts', '../talk/systemLines.ts', '!../**/*.test.ts'],
  { eager: true },
);

const isReader = (value: unknown): value is Reader<unknown> => typeof value === 'function' && 'declared' in value;

function parts(of: Reader<unknown>, seen = new Set<Declared>()): Declared[] {
  const declared = of.declared;
  if (seen.has(declared)) return [];
  seen.add(declared);
  const inner = [...Object.values(declared.fields ?? {}), ...(declared.of ? [declared.of] : [])];
  return [declared, ...inner.flatMap((reader) => parts(reader, seen))];
}

/** Whether `part` is read inside `whole` (a reader wrapped by `or`, `key` or `maybe` counts as itself). */
function isWithin(part: Reader<unknown>, whole: Reader<unknown>): boolean {
  const { fields, of, values } = part.declared;
  return parts(whole).some((d) => (fields && d.fields === fields) || (of && d.of === of) || (values && d.values === values));
}

/** Fields the declaration reads that the sample leaves out: the odd answers would never touch them. */
function unsampled(of: Reader<unknown>, sample: unknown, where = 'sample'): string[] {
  const { kind, fields, of: entry } = of.declared;
  if (kind === 'record' && fields && typeof sample === 'object' && sample !== null && !Array.isArray(sample)) {
    return Object.entries(fields).flatMap(([name, field]) => {
      const names = field.declared.names ?? [name];
      const source = names.find((n) => n in sample);
      return source === undefined ? [`${where}.${name}`] : unsampled(field, (sample as Record<string, unknown>)[source], `${where}.${name}`);
    });
  }
  if ((kind === 'list' || kind === 'items') && entry && Array.isArray(sample) && sample.length > 0) return unsampled(entry, sample[0], `${where}[0]`);
  return [];
}

const sampled = READER_SAMPLES.filter((entry): entry is Extract<(typeof READER_SAMPLES)[number], { sample: unknown }> => 'sample' in entry);
const nameOf = new Map<Reader<unknown>, string>();
for (const [file, exports] of Object.entries(MODULES)) {
  for (const [name, value] of Object.entries(exports)) if (isReader(value) && !nameOf.has(value)) nameOf.set(value, `${file.slice(3)} ${name}`);
}
const label = (reader: Reader<unknown>) => nameOf.get(reader) ?? `a ${reader.declared.kind} reader`;

describe('the readers of answers and stored values', () => {
  it('has a sample, or a reader it is part of, for every reader a module exports', () => {
    const listed = new Set(READER_SAMPLES.map((entry) => entry.reader));
    expect([...nameOf].filter(([reader]) => !listed.has(reader)).map(([, name]) => name)).toEqual([]);
    const strays = READER_SAMPLES.flatMap((entry) => ('within' in entry && !isWithin(entry.reader, entry.within) ? [label(entry.reader)] : []));
    expect(strays).toEqual([]);
  });

  it('reads every answer a module asks for with a reader the module exports', () => {
    const unexported: string[] = [];
    for (const [file, exports] of Object.entries(MODULES)) {
      const source = readFileSync(new URL(file, import.meta.url), 'utf8');
      for (const match of source.matchAll(/(?:answerOf\(|page\()(\w+)|\b(\w+)\(await (?:request|uploadPicture)\(/g)) {
        const name = match[1] ?? match[2] ?? '';
        if (!/^read[A-Z]/.test(name)) continue;
        const imported = new RegExp(`import[^;]*\\b${name}\\b[^;]*from`).test(source);
        if (!imported && !isReader(exports[name])) unexported.push(`${file.slice(3)} ${name}`);
      }
    }
    expect(unexported).toEqual([]);
  });

  it.each(sampled.map((entry) => [label(entry.reader), entry] as const))('reads the valid sample of %s whole', (_name, { reader, sample }) => {
    const read = reader(sample);
    expect(read).not.toBeNull();
    // A list sample that reads as none would leave its entries' fields untried.
    if (Array.isArray(sample) && sample.length > 0) expect(read).not.toEqual([]);
    expect(shapeProblems(reader, read)).toEqual([]);
    expect(unsampled(reader, sample)).toEqual([]);
  });

  it.each(sampled.map((entry) => [label(entry.reader), entry] as const))('reads odd answers made from the sample of %s as the types it declares', (_name, { reader, sample }) => {
    fc.assert(
      fc.property(fc.oneof(oddAnswers(sample), oddThroughout(sample)), (answer) => {
        const problems = shapeProblems(reader, reader(answer));
        if (problems.length > 0) throw new Error(problems.join('\n'));
      }),
      { numRuns: RUNS },
    );
  });
});
