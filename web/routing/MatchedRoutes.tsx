import { createElement, useContext, useMemo, type ReactElement } from 'react';
import { matchRoutes, UNSAFE_NavigationContext, UNSAFE_RouteContext, useLocation, type RouteObject } from 'react-router';

// The router's matched pathnames are its decoded ones; a screen resolving a relative address
// against them needs them encoded again, the way the router's own `useRoutes` hands them on.
const encodedPathname = (pathname: string, encode: ((to: string) => { pathname: string }) | undefined): string =>
  encode ? encode(pathname.replace(/%/g, '%25').replace(/\?/g, '%3F').replace(/#/g, '%23')).pathname : pathname;

/**
 * The routes matched at the router's location, nested as `Outlet`, `useParams` and relative
 * navigation expect them. In place of the router's `useRoutes`, whose render also carries the
 * data router's error and loading handling (the app brings its own, in AppRouter).
 */
export function MatchedRoutes({ routes }: { routes: RouteObject[] }) {
  const location = useLocation();
  const { navigator } = useContext(UNSAFE_NavigationContext);
  const matches = useMemo(() => {
    const encode = navigator.encodeLocation?.bind(navigator);
    return (matchRoutes(routes, location) ?? []).map((match) => ({
      ...match,
      pathname: encodedPathname(match.pathname, encode),
      pathnameBase: match.pathnameBase === '/' ? '/' : encodedPathname(match.pathnameBase, encode),
    }));
  }, [routes, location, navigator]);
  return matches.reduceRight<ReactElement | null>((outlet, match, index) => {
    const { Component, element } = match.route;
    const view = Component ? createElement(Component) : element === undefined ? outlet : element;
    return createElement(UNSAFE_RouteContext.Provider, { value: { outlet, matches: matches.slice(0, index + 1), isDataRoute: false } }, view);
  }, null);
}
