import { useMemo } from 'react';

/**
 * The object of the previous render for as long as none of its fields changed (compared as a
 * memo's inputs are), so a store hands its consumers a new set of actions only when one of them
 * is new, without naming every action a second time as an input list. The object must keep the
 * same fields from render to render.
 */
export function useStableFields<T extends object>(fields: T): T {
  return useMemo(() => fields, Object.values(fields));
}
