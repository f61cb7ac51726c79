import { chmodSync, closeSync, fsyncSync, mkdirSync, openSync, readdirSync, readFileSync, renameSync, statSync, unlinkSync, writeSync } from 'node:fs';
import { basename, dirname, join } from 'node:path';
import { decodeState, encodeState } from './stateCodec.ts';
import type { MemoryStore } from './store.ts';

// A local run's state kept in a file from one run to the next: read once at the start, written
// shortly after the answers that may have changed it and once more at a clean stop. The file is
// written beside itself and renamed into place, so a run ended at any moment leaves either the
// old file or the new one; a file that cannot be read is set aside and the run starts empty.
// It holds the test members' password hashes and tokens: only its owner may read it.

const VERSION = 1;
/** How long after a changing answer the file is written: one write for a burst of calls. */
export const SAVE_DELAY_MS = 250;

export interface KeptState {
  /** Asks for a write soon: an answer may have changed the state. */
  changed(): void;
  /** Writes now if the state differs from the file; for a clean stop. */
  flush(): void;
}

function kind(value: unknown): string {
  if (value instanceof Map) return 'map';
  if (value instanceof Set) return 'set';
  if (Array.isArray(value)) return 'list';
  return value === null ? 'null' : typeof value;
}

/**
 * Why a kept value does not fit the one this code starts with, or null when it fits: of the same
 * kind, and an object with the same fields, each fitting in turn. A field that starts as null
 * may come to hold anything; the records in a list or map are not known at the start.
 */
function misfit(name: string, kept: unknown, fresh: unknown): string | null {
  if (fresh === null || fresh === undefined) return null;
  if (kind(kept) !== kind(fresh)) return `${name} is a ${kind(kept)} where a ${kind(fresh)} was expected`;
  if (kind(fresh) !== 'object') return null;
  const want = Object.keys(fresh as object).sort();
  const have = Object.keys(kept as object).sort();
  if (want.join(',') !== have.join(',')) return `${name} holds ${have.join(',') || 'nothing'} where ${want.join(',')} was expected`;
  for (const field of want) {
    const wrong = misfit(`${name}.${field}`, (kept as Record<string, unknown>)[field], (fresh as Record<string, unknown>)[field]);
    if (wrong) return wrong;
  }
  return null;
}

function readKept(store: MemoryStore, text: string): Record<string, unknown> {
  const file = JSON.parse(text) as { version?: unknown; slices?: unknown };
  if (typeof file !== 'object' || file === null || file.version !== VERSION) {
    throw new Error(`it is not of version ${VERSION}`);
  }
  const slices = decodeState(file.slices);
  if (typeof slices !== 'object' || slices === null || Array.isArray(slices)) throw new Error('it holds no slices');
  const kept = slices as Record<string, unknown>;
  const wrong = stateMisfit(store, kept);
  if (wrong) throw new Error(`it was written by another version of the backend (${wrong})`);
  return kept;
}

/** Why kept slices do not fit the store's, or null when they fit. */
export function stateMisfit(store: MemoryStore, kept: Record<string, unknown>): string | null {
  for (const [name, value] of Object.entries(kept)) {
    const fresh = store.fresh(name);
    const wrong = fresh === undefined ? null : misfit(name, value, fresh);
    if (wrong) return wrong;
  }
  return null;
}

function stamp(now: Date): string {
  return now.toISOString().replace(/[:.]/g, '-');
}

function writeWhole(file: string, text: string): void {
  const temp = `${file}.${process.pid}.tmp`;
  try {
    unlinkSync(temp);
  } catch {
    // none left over
  }
  const fd = openSync(temp, 'wx', 0o600);
  try {
    try {
      // A write may take only part of the bytes (a disk nearly full) and say so only by its
      // count: the rest is written until all is in, or a write fails.
      const bytes = Buffer.from(text);
      for (let done = 0; done < bytes.length; ) done += writeSync(fd, bytes, done, bytes.length - done);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temp, file);
  } catch (error) {
    try {
      unlinkSync(temp);
    } catch {
      // the failure above is the one to tell
    }
    throw error;
  }
  // The rename itself is on disk only once the folder is.
  const dir = openSync(dirname(file), 'r');
  try {
    fsyncSync(dir);
  } finally {
    closeSync(dir);
  }
}

/**
 * Restores `store` from `file` when there is one and keeps the file up to date from then on.
 * `say` gets the lines a member must read (a file set aside, a write that failed).
 */
export function keepState(store: MemoryStore, file: string, say: (line: string) => void = (line) => console.error(line)): KeptState {
  // Said once, not at every answer, until a write succeeds again; the next change tries again.
  let failing = false;
  const failed = (error: unknown) => {
    if (!failing) say(`test backend: could not keep the state in ${file}: ${(error as Error).message}`);
    failing = true;
  };
  // A folder that cannot be made or written (read-only, another owner's) keeps nothing, but the
  // run still serves, and starts from what the file holds if it can be read.
  const folder = dirname(file);
  try {
    mkdirSync(folder, { recursive: true, mode: 0o700 });
    if ((statSync(folder).mode & 0o777) !== 0o700) chmodSync(folder, 0o700);
  } catch (error) {
    failed(error);
  }
  // A write cut off by the end of a run leaves its temporary file behind.
  const leftover = new RegExp(`^${basename(file).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\.\\d+\\.tmp$`);
  try {
    for (const name of readdirSync(folder)) if (leftover.test(name)) unlinkSync(join(folder, name));
  } catch {
    // nothing there, or nothing that may be removed: a write says so if it matters
  }

  let written: string | null = null;
  // Set when a file that cannot be read could not be set aside either: it is left as it is.
  let keepNothing = false;
  let text: string | null = null;
  let unread: unknown = null;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    // Not there (or its folder is not one: that was said): the first run. Anything else (a
    // folder, no right to read it, too large to read) is a file that cannot be read.
    const code = (error as NodeJS.ErrnoException).code;
    if (code !== 'ENOENT' && code !== 'ENOTDIR') unread = error;
  }
  if (text !== null) {
    try {
      store.restore(readKept(store, text));
      written = text;
    } catch (error) {
      unread = error;
    }
  }
  if (unread !== null) {
    const why = `the state kept in ${file} cannot be read (${(unread as Error).message})`;
    const aside = `${file}.broken-${stamp(new Date())}`;
    try {
      renameSync(file, aside);
      say(`test backend: ${why}; it was set aside as ${aside} and this run starts empty`);
    } catch (error) {
      keepNothing = true;
      say(`test backend: ${why}, nor set aside (${(error as Error).message}); this run starts empty and leaves it as it is, keeping nothing`);
    }
  }

  let timer: ReturnType<typeof setTimeout> | undefined;
  const save = () => {
    timer = undefined;
    if (keepNothing) return;
    try {
      const next = `${JSON.stringify({ version: VERSION, slices: encodeState(store.values()) })}\n`;
      if (next === written) return;
      writeWhole(file, next);
      written = next;
      failing = false;
    } catch (error) {
      failed(error);
    }
  };
  return {
    changed() {
      timer ??= setTimeout(save, SAVE_DELAY_MS);
    },
    flush() {
      if (timer !== undefined) clearTimeout(timer);
      save();
    },
  };
}
