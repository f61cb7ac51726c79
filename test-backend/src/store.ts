// In-memory state, one named slice per resource module, so that /__control/reset can put
// every resource back to its start without knowing them, and a local run can keep them all
// in a file from one run to the next (stateFile.ts).
interface Slice {
  init: () => unknown;
  value: unknown;
  /** Fields a run keeps only while it lasts: they start as after a reset at the next run. */
  passing: readonly string[];
}

export interface SliceOptions<T> {
  /**
   * Fields a test driver sets to slow down or fail answers, or to answer fixed figures: a local
   * run that kept them would go on slow or failing at every run after, with nothing to say why.
   */
  notKept?: ReadonlyArray<keyof T & string>;
}

export class MemoryStore {
  private readonly slices = new Map<string, Slice>();

  /** Registers a slice and returns its accessor; the accessor sees the value after a reset. */
  slice<T>(name: string, init: () => T, { notKept = [] }: SliceOptions<T> = {}): () => T {
    if (this.slices.has(name)) throw new Error(`state slice ${name} registered twice`);
    const entry: Slice = { init, value: init() as unknown, passing: notKept };
    this.slices.set(name, entry);
    return () => entry.value as T;
  }

  reset(): void {
    for (const entry of this.slices.values()) entry.value = entry.init();
  }

  /** Every slice's value by name, as a local run keeps it: its passing fields as after a reset. */
  values(): Record<string, unknown> {
    return Object.fromEntries(
      [...this.slices].map(([name, entry]) => [name, entry.passing.length === 0 ? entry.value : { ...(entry.value as object), ...passingOf(entry) }]),
    );
  }

  /** A slice's value as a reset would make it: what a kept value is compared with. */
  fresh(name: string): unknown {
    return this.slices.get(name)?.init();
  }

  /** Puts kept values in place of the named slices; every slice they lack, and every passing field, starts as after a reset. */
  restore(kept: Record<string, unknown>): void {
    for (const [name, entry] of this.slices) {
      entry.value = Object.hasOwn(kept, name) ? kept[name] : entry.init();
      if (entry.passing.length > 0) Object.assign(entry.value as object, passingOf(entry));
    }
  }
}

function passingOf(entry: Slice): Record<string, unknown> {
  const fresh = entry.init() as Record<string, unknown>;
  return Object.fromEntries(entry.passing.map((field) => [field, fresh[field]]));
}
