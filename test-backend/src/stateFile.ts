import { chmodSync, closeSync, fsyncSync, mkdirSync, openSync, readdirSync, readFileSync, renameSync, unlinkSync, writeSync } from 'node:fs';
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

/** Why a kept slice does not fit the slice this code has, or null when it fits. */
function misfit(name: string, kept: unknown, fresh: unknown): string | null {
  if (kind(kept) !== kind(fresh)) return `${name} is a ${kind(kept)} where a ${kind(fresh)} was expected`;
  if (kind(fresh) !== 'object') return null;
  const want = Object.keys(fresh as object).sort().join(',');
  const have = Object.keys(kept as object).sort().join(',');
  return want === have ? null : `${name} holds ${have || 'nothing'} where ${want} was expected`;
}

function readKept(store: MemoryStore, text: string): Record<string, unknown> {
  const file = JSON.parse(text) as { version?: unknown; slices?: unknown };
  if (typeof file !== 'object' || file === null || file.version !== VERSION) {
    throw new Error(`it is not of version ${VERSION}`);
  }
  const slices = decodeState(file.slices);
  if (typeof slices !== 'object' || slices === null || Array.isArray(slices)) throw new Error('it holds no slices');
  const kept = slices as Record<string, unknown>;
  for (const [name, value] of Object.entries(kept)) {
    const fresh = store.fresh(name);
    const wrong = fresh === undefined ? null : misfit(name, value, fresh);
    if (wrong) throw new Error(`it was written by another version of the backend (${wrong})`);
  }
  return kept;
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
    writeSync(fd, text);
    fsyncSync(fd);
  } finally {
    closeSync(fd);
  }
  try {
    renameSync(temp, file);
  } catch (error) {
    unlinkSync(temp);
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
  const folder = dirname(file);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  chmodSync(folder, 0o700);
  // A write cut off by the end of a run leaves its temporary file behind.
  const leftover = new RegExp(`^${basename(file).replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\\.\\d+\\.tmp$`);
  for (const name of readdirSync(folder)) if (leftover.test(name)) unlinkSync(join(folder, name));

  let written: string | null = null;
  let text: string | null = null;
  try {
    text = readFileSync(file, 'utf8');
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code !== 'ENOENT') throw error;
  }
  if (text !== null) {
    try {
      store.restore(readKept(store, text));
      written = text;
    } catch (error) {
      const aside = `${file}.broken-${stamp(new Date())}`;
      renameSync(file, aside);
      say(`test backend: the state kept in ${file} cannot be read (${(error as Error).message}); it was set aside as ${aside} and this run starts empty`);
    }
  }

  let timer: ReturnType<typeof setTimeout> | undefined;
  let lastFailure = '';
  const save = () => {
    timer = undefined;
    try {
      const next = `${JSON.stringify({ version: VERSION, slices: encodeState(store.values()) })}\n`;
      if (next === written) return;
      writeWhole(file, next);
      written = next;
      lastFailure = '';
    } catch (error) {
      const failure = (error as Error).message;
      // Said once, not at every answer; the next change tries again.
      if (failure !== lastFailure) say(`test backend: could not keep the state in ${file}: ${failure}`);
      lastFailure = failure;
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
