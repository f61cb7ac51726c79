import { useRef } from 'react';
import { Navigate, Outlet } from 'react-router';
import { screenAt } from './appRoutes.ts';
import { firstAllowedPath, isAllowed, type AuthStatus } from './guards.ts';
import { useNavigationGuard } from './navigationGuard.ts';
import { PendingScreen } from './PendingScreen.tsx';
import { useRouteTable, useScreen } from './routeTable.ts';

export interface RootStackProps {
  status: Exclude<AuthStatus, 'loading'>;
  /** Signed out because the start found the sign-in lost: the log-in takes the welcome's place. */
  signInLost?: boolean;
}

/**
 * The root stack: shows the matched screen when the status allows it. A navigation to a
 * forbidden screen does not happen at all; when the status changes under a screen it
 * forbids, the first allowed screen of the new status takes its place.
 */
export function RootStack({ status, signInLost = false }: RootStackProps) {
  const routes = useRouteTable();
  const current = useScreen();
  // Read at navigation time: the move to the first allowed screen after a status change
  // starts in the same commit as the change, before any effect could hand over a new guard.
  const statusRef = useRef(status);
  statusRef.current = status;
  useNavigationGuard((next) => {
    const screen = screenAt(next, routes);
    return screen !== null && !isAllowed(screen, statusRef.current);
  });

  if (current !== null && !isAllowed(current, status)) {
    // The forbidden screen is gone at once; its successor's code may still be on its way.
    return (
      <>
        <Navigate to={firstAllowedPath(status, signInLost)} replace />
        <PendingScreen />
      </>
    );
  }
  return <Outlet />;
}
