import { createContext, useContext, useLayoutEffect, useRef } from 'react';
import type { GuardedHistory, NavigationBlock } from './guardedHistory.ts';

export const NavigationGuardContext = createContext<Pick<GuardedHistory, 'block'> | null>(null);

/**
 * Blocks every navigation `blocks` refuses while the calling component is mounted. The latest
 * `blocks` is asked, at the moment of the navigation. Outside the app's router nothing is blocked.
 */
export function useNavigationGuard(blocks: NavigationBlock): void {
  const history = useContext(NavigationGuardContext);
  const latest = useRef(blocks);
  latest.current = blocks;
  // A layout effect: in place before the effects of the screens below, which may navigate.
  useLayoutEffect(() => history?.block((next) => latest.current(next)), [history]);
}
