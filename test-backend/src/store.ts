// In-memory state, one named slice per resource module, so that /__control/reset can put
// every resource back to its start without knowing them, and a local run can keep them all
// in a file from one run to the next (stateFile.ts).
export class MemoryStore {
  private readonly slices = new Map<string, { init: () => unknown; value: unknown }>();

  /** Registers a slice and returns its accessor; the accessor sees the value after a reset. */
  slice<T>(name: string, init: () => T): () => T {
    if (this.slices.has(name)) throw new Error(`state slice ${name} registered twice`);
    const entry = { init, value: init() as unknown };
    this.slices.set(name, entry);
    return () => entry.value as T;
  }

  reset(): void {
    for (const entry of this.slices.values()) entry.value = entry.init();
  }

  /** Every slice's value by name, as they stand. */
  values(): Record<string, unknown> {
    return Object.fromEntries([...this.slices].map(([name, entry]) => [name, entry.value]));
  }

  /** A slice's value as a reset would make it: what a kept value is compared with. */
  fresh(name: string): unknown {
    return this.slices.get(name)?.init();
  }

  /** Puts kept values in place of the named slices; every slice they lack starts as after a reset. */
  restore(kept: Record<string, unknown>): void {
    for (const [name, entry] of this.slices) entry.value = Object.hasOwn(kept, name) ? kept[name] : entry.init();
  }
}
