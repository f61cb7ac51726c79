import { createContext, useContext, useMemo } from 'react';
import { useLocation, type RouteObject } from 'react-router';
import { screenAt } from './appRoutes.ts';

/** The routes the router renders, for the components that ask which screen is shown. */
export const RouteTableContext = createContext<RouteObject[] | undefined>(undefined);

/** The router's routes; undefined outside the app's router (the app's own routes are meant then). */
export function useRouteTable(): RouteObject[] | undefined {
  return useContext(RouteTableContext);
}

/** The route file of the screen shown (relative to web/app, without `.tsx`), or null. */
export function useScreen(): string | null {
  const routes = useRouteTable();
  const { pathname } = useLocation();
  return useMemo(() => screenAt(pathname, routes), [pathname, routes]);
}
