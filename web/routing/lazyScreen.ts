import { createElement, use, type ComponentType, type ReactElement } from 'react';
import { matchRoutes, type Location, type RouteObject } from 'react-router';

/** A route's screen whose code (and whatever else it needs) is fetched when the route is first matched. */
export interface LazyScreen {
  (): ReactElement;
  /** Starts the fetch, or starts it again after a failed one; the same promise while one is under way. */
  preload(): Promise<ComponentType>;
}

/**
 * A screen that suspends until `load` has given its component. A failed load stays failed for
 * the render (the error screen takes over) until the next navigation to it tries again.
 */
export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let loaded: ComponentType | null = null;
  let attempt: Promise<ComponentType> | null = null;
  let failed = false;
  const start = (): Promise<ComponentType> => {
    failed = false;
    attempt = load().then(
      (component) => (loaded = component),
      (error: unknown) => {
        failed = true;
        throw error;
      },
    );
    return attempt;
  };
  function LazyRoute(): ReactElement {
    return createElement(loaded ?? use(attempt ?? start()));
  }
  LazyRoute.preload = () => (attempt === null || failed ? start() : attempt);
  return LazyRoute;
}

/**
 * Fetches the lazy screens an address matches, as soon as it is navigated to rather than once
 * its layouts have rendered. Resolves when they are in, failed or not (the render reports it).
 */
export function preloadMatched(routes: RouteObject[], location: Pick<Location, 'pathname'>): Promise<void> {
  const loads = (matchRoutes(routes, location) ?? []).map(({ route }) => (route.Component as Partial<LazyScreen> | null | undefined)?.preload?.());
  return Promise.all(loads.map((load) => load?.catch(() => undefined))).then(() => undefined);
}
