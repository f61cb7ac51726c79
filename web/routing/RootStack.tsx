import { useEffect } from 'react';
import { Navigate, Outlet, useBlocker, useMatches, type RouteObject } from 'react-router';
import type { RouteHandle } from './fileRoutes.ts';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, isAllowed, type AuthStatus } from './guards.ts';

export interface RootStackProps {
  status: Exclude<AuthStatus, 'loading'>;
  /** The routes to judge navigation targets by; the app's own by default. */
  routes?: RouteObject[];
}

/**
 * The root stack: shows the matched screen when the status allows it. A navigation to a
 * forbidden screen does not happen at all; when the status changes under a screen it
 * forbids, the first allowed screen of the new status takes its place.
 */
export function RootStack({ status, routes }: RootStackProps) {
  const matches = useMatches();
  const current = (matches[matches.length - 1]?.handle as RouteHandle | undefined)?.screen ?? null;
  const blocker = useBlocker(({ nextLocation }) => {
    const next = screenAt(nextLocation, routes);
    return next !== null && !isAllowed(next, status);
  });

  useEffect(() => {
    if (blocker.state === 'blocked') blocker.reset();
  }, [blocker]);

  if (current !== null && !isAllowed(current, status)) {
    return <Navigate to={firstAllowedPath(status)} replace />;
  }
  return <Outlet />;
}
