// Test support only: what the call widgets need of a page that jsdom does not lay out or play.
import { vi } from 'vitest';

// The widgets' observers of size and visibility see nothing change.
class Unobserving {
  readonly root: Element | Document;
  constructor(_listener: unknown, options?: { root?: Element | null }) {
    this.root = options?.root ?? document;
  }
  observe() {}
  unobserve() {}
  disconnect() {}
  takeRecords() {
    return [];
  }
}

/** For one test: nothing is laid out, and the library's audio binding is told that the element plays. */
export function stillMedia(): void {
  vi.stubGlobal('ResizeObserver', Unobserving);
  vi.stubGlobal('IntersectionObserver', Unobserving);
  vi.spyOn(HTMLMediaElement.prototype, 'play').mockImplementation(() => Promise.resolve());
  vi.spyOn(HTMLMediaElement.prototype, 'pause').mockImplementation(() => undefined);
}
