// Test support only: circle screens at an address inside the providers they read.
import { useLocation, type RouteObject } from 'react-router';
import { CirclesProvider } from '../circles/circles.tsx';
import { ConnectionsProvider } from '../connections/connections.tsx';
import { PresenceProvider } from '../presence/presence.tsx';
import { PushProvider } from '../state/push.tsx';
import { renderRoutes } from './renderRoutes.tsx';

/** Renders the routes with `entries` as the history (the last one shown); returns the router. */
export function renderCircleRoutes(routes: RouteObject[], entries: string[]) {
  return renderRoutes(routes, entries, [ConnectionsProvider, CirclesProvider, PushProvider, PresenceProvider]);
}

/** Stands for any other screen: says where the router is. */
export function Where() {
  const location = useLocation();
  return <p>at {location.pathname + location.search}</p>;
}
