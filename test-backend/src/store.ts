// In-memory state, one named slice per resource module, so that /__control/reset can put
// every resource back to its start without knowing them.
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
}
