import { registerAuthControl } from '../auth.ts';
import type { Resource } from './resource.ts';

/** The token registry's test-driver routes; the sign-in endpoints will join them here. */
export const players: Resource = (_router, store, control) => {
  registerAuthControl(control, store);
};
