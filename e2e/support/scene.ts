// What an end-to-end test saw when it failed or a wait ran out: every part of the test's
// world (the desktop with its programs and windows, the page controller, the browsers)
// registers a describer, and a failure asks all of them at once. The text goes into the
// error itself, so the one line a CI log keeps says why; screenshots go to build/test-results/.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

/** The first line of every description: a failure that already carries one is not described twice. */
export const SCENE_HEADING = 'what the test saw:';

/** Where screenshots of failures are saved. */
export const SCENE_DIR = join(fileURLToPath(new URL('../../', import.meta.url)), 'build', 'test-results', 'scenes');

/** Gives the lines that describe one part; `shot(label)` is a fresh screenshot path for it. */
export type SceneSource = (shot: (label: string) => string) => Promise<string[]> | string[];

// Shared through the global object: the test runner loads this module apart from the test files.
const REGISTRY = Symbol.for('orvantance-pellit.e2e.scene');
interface Registry {
  sources: Set<SceneSource>;
  shots: number;
  test: string;
}
const registry: Registry = ((globalThis as Record<symbol, Registry>)[REGISTRY] ??= { sources: new Set(), shots: 0, test: '' });

// A describer on a machine under load must not turn one failure into a hang.
const SOURCE_BUDGET_MS = 10_000;

/** Adds a describer; the returned function removes it again. */
export function addSceneSource(source: SceneSource): () => void {
  registry.sources.add(source);
  return () => registry.sources.delete(source);
}

/** Names the screenshots after the test that runs now (the runner calls this before each test). */
export function setSceneTest(name: string): void {
  registry.test = name;
}

function shotPath(label: string): string {
  mkdirSync(SCENE_DIR, { recursive: true });
  registry.shots += 1;
  const name = `${registry.test}-${label}`.replace(/[^A-Za-z0-9._-]+/g, '-').replace(/^-+|-+$/g, '').slice(0, 120);
  return join(SCENE_DIR, `${name || 'scene'}-${registry.shots}.png`);
}

async function within<T>(work: Promise<T>, ms: number, fallback: T): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<T>((resolve) => {
    timer = setTimeout(() => resolve(fallback), ms);
  });
  try {
    return await Promise.race([work, late]);
  } finally {
    clearTimeout(timer);
  }
}

/** Every registered part's description, as indented lines under the heading; '' when nothing is registered. */
export async function describeScene(): Promise<string> {
  const parts = await Promise.all(
    [...registry.sources].map((source) =>
      within(
        Promise.resolve()
          .then(() => source(shotPath))
          .catch((error: unknown) => [`(could not describe this part: ${String(error)})`]),
        SOURCE_BUDGET_MS,
        ['(its description took longer than 10 s)'],
      ),
    ),
  );
  const lines = parts.flat();
  if (lines.length === 0) return '';
  return [SCENE_HEADING, ...lines.map((line) => `  ${line}`)].join('\n');
}

/** An error for a wait that ran out, with the scene at that moment. */
export async function timeoutError(message: string): Promise<Error> {
  const scene = await describeScene();
  const error = new Error(scene ? `${message}\n${scene}` : message);
  // The wait that ran out is the place to show, not this helper.
  Error.captureStackTrace(error, timeoutError);
  return error;
}

/** The last `count` lines of a text, each cut to a readable width, under a note of how many were left out. */
export function tail(text: string, count = 20, width = 300): string[] {
  const lines = text.split('\n');
  if (lines.at(-1) === '') lines.pop();
  const kept = lines.slice(-count).map((line) => printable(line, width));
  return lines.length > count ? [`(${lines.length - count} earlier lines left out)`, ...kept] : kept;
}

/** Text from outside (a page, a program) made safe to print on one line of a log. */
export function printable(text: string, width = 300): string {
  // Control and direction-changing characters would reorder or hide what follows them.
  // eslint-disable-next-line no-control-regex
  const clean = text.replace(/[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
  return clean.length > width ? `${clean.slice(0, width)}…` : clean;
}
