// Test support only: something a test file starts once, before its tests, and stops after them.
import { afterAll, beforeAll } from 'vitest';

/** Registers the start and the stop; the returned function gives the running thing inside tests. */
export function useFileResource<T>(name: string, start: () => Promise<T>, stop: (running: T) => unknown): () => T {
  let running: T | undefined;
  beforeAll(async () => {
    running = await start();
  });
  afterAll(() => (running === undefined ? undefined : stop(running)));
  return () => {
    if (running === undefined) throw new Error(`${name} runs only inside tests`);
    return running;
  };
}
