import { createElement, use, type ComponentType, type ReactElement } from 'react';
import { matchRoutes, type Location, type RouteObject } from 'react-router';

/** A route's screen whose code (and whatever else it needs) is fetched when the route is first matched. */
export interface LazyScreen {
  (): ReactElement;
  /** Starts the fetch, or starts it again after a failed one; the same promise while one is under way. */
  preload(): Promise<ComponentType>;
  /** Whether the screen's component is in. */
  loaded(): boolean;
}

type TrackedPromise = Promise<ComponentType>;

/**
 * A screen that suspends until `load` has given its component. A failed load stays failed for
 * the render (the error screen takes over) until the next navigation to it tries again.
 */
export function lazyScreen(load: () => Promise<ComponentType>): LazyScreen {
  let loaded: ComponentType | null = null;
  let attempt: TrackedPromise | null = null;
  let failed = false;
  const start = (): TrackedPromise => {
    failed = false;
    // The outcome is written onto the promise the way React's `use` reads it, so a screen whose
    // code is in renders at once instead of suspending for a tick.
    const tracked: TrackedPromise = load().then(
      (component) => {
        loaded = component;
        Object.assign(tracked, { status: 'fulfilled', value: component });
        return component;
      },
      (error: unknown) => {
        failed = true;
        Object.assign(tracked, { status: 'rejected', reason: error });
        throw error;
      },
    );
    attempt = tracked;
    return tracked;
  };
  function LazyRoute(): ReactElement {
    return createElement(use(attempt ?? start()));
  }
  LazyRoute.preload = () => (attempt === null || failed ? start() : attempt);
  LazyRoute.loaded = () => loaded !== null;
  return LazyRoute;
}

const lazyScreensAt = (routes: RouteObject[], location: Pick<Location, 'pathname'>): LazyScreen[] =>
  (matchRoutes(routes, location) ?? []).flatMap(({ route }) => {
    const component = route.Component as Partial<LazyScreen> | null | undefined;
    return typeof component?.preload === 'function' ? [component as LazyScreen] : [];
  });

/**
 * Fetches the lazy screens an address matches, as soon as it is navigated to rather than once
 * its layouts have rendered. Resolves when they are in, failed or not (the render reports it).
 */
export function preloadMatched(routes: RouteObject[], location: Pick<Location, 'pathname'>): Promise<void> {
  return Promise.all(lazyScreensAt(routes, location).map((screen) => screen.preload().catch(() => undefined))).then(() => undefined);
}

/** Whether every lazy screen the address matches is in already. */
export function matchedLoaded(routes: RouteObject[], location: Pick<Location, 'pathname'>): boolean {
  return lazyScreensAt(routes, location).every((screen) => screen.loaded());
}
