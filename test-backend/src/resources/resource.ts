import type { Router } from '../router.ts';
import type { MemoryStore } from '../store.ts';

/**
 * A backend resource registers its routes and takes its state slices from the store; it may
 * add test-driver routes under the control prefix, where tests set up what it serves.
 */
export type Resource = (router: Router, store: MemoryStore, control: Router) => void;
