import type { Router } from '../router.ts';
import type { MemoryStore } from '../store.ts';

/** A backend resource registers its routes and takes its state slices from the store. */
export type Resource = (router: Router, store: MemoryStore) => void;
