import { startTransition, Suspense, useEffect, useLayoutEffect, useState } from 'react';
import { Router, type RouteObject } from 'react-router';
import type { GuardedHistory } from './guardedHistory.ts';
import { matchedLoaded, preloadMatched } from './lazyScreen.ts';
import { MatchedRoutes } from './MatchedRoutes.tsx';
import { NavigationGuardContext } from './navigationGuard.ts';
import { RouteErrorBoundary } from './RouteErrorBoundary.tsx';
import { RouteTableContext } from './routeTable.ts';

export interface AppRouterProps {
  history: GuardedHistory;
  routes: RouteObject[];
}

/**
 * The router of the app over a history with navigation blocks. Every navigation renders in a
 * transition: the screen shown stays until the next one's code has arrived. The root route's
 * `HydrateFallback` shows while the first screen's code loads, and its `ErrorBoundary` in
 * place of the routes when a screen fails to render or to load.
 */
export function AppRouter({ history, routes }: AppRouterProps) {
  const [shown, setShown] = useState(() => ({ action: history.action, location: history.location }));
  // Nothing of the routes renders before the first address's screens are in (or failed), so the
  // root layout never starts under a fallback it would have to leave again.
  const [started, setStarted] = useState(() => matchedLoaded(routes, history.location));
  useEffect(() => {
    if (started) return;
    let live = true;
    void preloadMatched(routes, history.location).then(() => {
      if (live) setStarted(true);
    });
    return () => {
      live = false;
    };
  }, [started, routes, history]);
  useLayoutEffect(
    () =>
      history.listen(({ action, location }) => {
        void preloadMatched(routes, location);
        startTransition(() => setShown({ action, location }));
      }),
    [history, routes],
  );
  return (
    <NavigationGuardContext.Provider value={history}>
      <RouteTableContext.Provider value={routes}>
        <Router location={shown.location} navigationType={shown.action} navigator={history.navigator}>
          <RoutesView routes={routes} started={started} />
        </Router>
      </RouteTableContext.Provider>
    </NavigationGuardContext.Provider>
  );
}

function RoutesView({ routes, started }: { routes: RouteObject[]; started: boolean }) {
  const { HydrateFallback: Fallback, ErrorBoundary: ErrorScreen } = routes[0] ?? {};
  const fallback = Fallback ? <Fallback /> : null;
  const view = started ? (
    <Suspense fallback={fallback}>
      <MatchedRoutes routes={routes} />
    </Suspense>
  ) : (
    fallback
  );
  return ErrorScreen ? <RouteErrorBoundary screen={ErrorScreen}>{view}</RouteErrorBoundary> : view;
}
