import { useEffect, useRef } from 'react';
import { Navigate, Outlet, useBlocker, useMatches, type RouteObject } from 'react-router';
import type { RouteHandle } from './fileRoutes.ts';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, isAllowed, type AuthStatus } from './guards.ts';

export interface RootStackProps {
  status: Exclude<AuthStatus, 'loading'>;
  /** The routes to judge navigation targets by; the app's own by default. */
  routes?: RouteObject[];
  /** Signed out because the start found the sign-in lost: the log-in takes the welcome's place. */
  signInLost?: boolean;
}

/**
 * The root stack: shows the matched screen when the status allows it. A navigation to a
 * forbidden screen does not happen at all; when the status changes under a screen it
 * forbids, the first allowed screen of the new status takes its place.
 */
export function RootStack({ status, routes, signInLost = false }: RootStackProps) {
  const matches = useMatches();
  const current = (matches[matches.length - 1]?.handle as RouteHandle | undefined)?.screen ?? null;
  // Read at navigation time: the move to the first allowed screen after a status change
  // starts before this component's effects have handed the router a new blocker.
  const statusRef = useRef(status);
  statusRef.current = status;
  const blocker = useBlocker(({ nextLocation }) => {
    const next = screenAt(nextLocation, routes);
    return next !== null && !isAllowed(next, statusRef.current);
  });

  useEffect(() => {
    if (blocker.state === 'blocked') blocker.reset();
  }, [blocker]);

  if (current !== null && !isAllowed(current, status)) {
    return <Navigate to={firstAllowedPath(status, signInLost)} replace />;
  }
  return <Outlet />;
}
