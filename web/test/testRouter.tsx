// Test support only: the app's router over a memory history (or the page's own), with a handle
// to navigate it and read where it is, as a test drives the app.
import { render } from '@testing-library/react';
import type { ComponentType } from 'react';
import {
  UNSAFE_createBrowserHistory,
  UNSAFE_createMemoryHistory,
  useNavigate,
  type Location,
  type RouteObject,
  type To,
} from 'react-router';
import { AppRouter } from '../routing/AppRouter.tsx';
import { guardHistory, type GuardedHistory } from '../routing/guardedHistory.ts';
import { preloadMatched } from '../routing/lazyScreen.ts';

export interface TestRouterOptions {
  /** The history's entries (the last one shown unless `initialIndex` says otherwise); `/` by default. */
  initialEntries?: string[];
  initialIndex?: number;
  /** Over the page's own history (window.history) instead of one in memory. */
  browser?: boolean;
}

export interface TestRouter {
  readonly routes: RouteObject[];
  readonly history: GuardedHistory;
  readonly state: { readonly location: Location };
  /** Navigates as a screen would (so the app's guards may refuse); resolves once the screen's code is in. */
  navigate(to: To | number, options?: { replace?: boolean; state?: unknown }): Promise<void>;
  /** Called with every navigation that happened. */
  subscribe(listener: (state: { location: Location }) => void): () => void;
  dispose(): void;
}

export function createTestRouter(routes: RouteObject[], { initialEntries = ['/'], initialIndex, browser = false }: TestRouterOptions = {}): TestRouter {
  const history = guardHistory(
    browser ? UNSAFE_createBrowserHistory({ window, v5Compat: true }) : UNSAFE_createMemoryHistory({ initialEntries, initialIndex, v5Compat: true }),
  );
  const stops = new Set<() => void>();
  return {
    routes,
    history,
    state: {
      get location() {
        return history.location;
      },
    },
    async navigate(to, { replace = false, state } = {}) {
      if (typeof to === 'number') history.navigator.go(to);
      else if (replace) history.navigator.replace(to, state);
      else history.navigator.push(to, state);
      await preloadMatched(routes, history.location);
    },
    subscribe(listener) {
      const stop = history.listen(({ location }) => listener({ location }));
      stops.add(stop);
      return stop;
    },
    dispose() {
      for (const stop of stops) stop();
      stops.clear();
    },
  };
}

/** Renders the test router's routes (in place of the app's `AppRouter` in main.tsx). */
export function TestRouterProvider({ router }: { router: TestRouter }) {
  return <AppRouter history={router.history} routes={router.routes} />;
}

/** Creates the test router over the routes and renders them alone (no providers); returns the router. */
export function renderTestRouter(routes: RouteObject[], options?: TestRouterOptions): TestRouter {
  const router = createTestRouter(routes, options);
  render(<TestRouterProvider router={router} />);
  return router;
}

/** A stand-in screen that shows its name and a button "to <target>" that pushes `/<target>`, as a screen's link does. */
export function namedScreen(name: string, target: string): ComponentType {
  return function Screen() {
    const navigate = useNavigate();
    return (
      <div>
        <p>{name}</p>
        <button onClick={() => void navigate(`/${target}`)}>{`to ${target}`}</button>
      </div>
    );
  };
}
