import { act, render, screen } from '@testing-library/react';
import { useState, type ComponentType } from 'react';
import { Outlet, type RouteObject } from 'react-router';
import { describe, expect, it } from 'vitest';
import { routesFromModules, type RouteSource } from './fileRoutes.ts';
import type { AuthStatus } from './guards.ts';
import { RootStack } from './RootStack.tsx';
import { createTestRouter, namedScreen, renderTestRouter, TestRouterProvider, type TestRouter } from '../test/testRouter.tsx';

type Status = Exclude<AuthStatus, 'loading'>;

const screenNamed = (name: string) => namedScreen(name, 'connections');

let setStatus: (status: Status) => void = () => undefined;
let arriveCircles: () => void = () => undefined;
const circles = new Promise<{ default: ComponentType }>((resolve) => {
  arriveCircles = () => resolve({ default: screenNamed('circles') });
});
let routes: RouteObject[] = [];
// As the session store reports it at start.
let signInLost = false;

function RootLayout() {
  const [status, set] = useState<Status>('signedOut');
  setStatus = set;
  return <RootStack status={status} signInLost={signInLost} />;
}

// A small app: the tabs and one guarded screen, the onboarding group, and open routes.
const modules: Record<string, RouteSource> = {
  'app/_layout.tsx': { default: RootLayout },
  'app/(tabs)/_layout.tsx': { default: () => <Outlet /> },
  'app/(tabs)/(connect)/index.tsx': { default: screenNamed('hub') },
  'app/(tabs)/connections.tsx': { default: screenNamed('connections') },
  // Its code arrives when the test says so.
  'app/(tabs)/circles.tsx': () => circles,
  'app/onboarding/_layout.tsx': { default: () => <Outlet /> },
  'app/onboarding/welcome.tsx': { default: screenNamed('welcome') },
  'app/onboarding/log-in.tsx': { default: screenNamed('log-in') },
  'app/language.tsx': { default: screenNamed('language') },
  'app/nearby.tsx': async () => ({ default: screenNamed('nearby') }),
  'app/+not-found.tsx': { default: screenNamed('not found') },
};
routes = routesFromModules(modules);

function start(path: string, entries: string[] = [path], initialIndex = entries.indexOf(path)) {
  return renderTestRouter(routes, { initialEntries: entries, initialIndex });
}

describe('RootStack', () => {
  it('shows the welcome screen for a guarded address while signed out, and opens unguarded ones', async () => {
    const router = start('/connections');
    await screen.findByText('welcome');
    expect(router.state.location.pathname).toBe('/onboarding/welcome');

    await act(() => router.navigate('/language'));
    await screen.findByText('language');
    await act(() => router.navigate('/nearby'));
    await screen.findByText('nearby');
    await act(() => router.navigate('/no/such/place'));
    await screen.findByText('not found');
  });

  it('does nothing on a push of a guarded route', async () => {
    const router = start('/nearby');
    await screen.findByText('nearby');
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    act(() => screen.getByRole('button', { name: 'to connections' }).click());
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(router.state.location.pathname).toBe('/nearby');
    expect(screen.getByText('nearby')).toBeTruthy();
  });

  it.each([
    ['a push', ['/nearby'], (router: TestRouter) => router.navigate('/connections')],
    ['a replace', ['/nearby'], (router: TestRouter) => router.navigate('/connections', { replace: true })],
    ['a step back', ['/connections', '/nearby'], (router: TestRouter) => router.navigate(-1)],
    ['a step forward', ['/nearby', '/connections'], (router: TestRouter) => router.navigate(1)],
    ['a step two back', ['/connections', '/language', '/nearby'], (router: TestRouter) => router.navigate(-2)],
  ])('does not let %s reach a screen the status forbids', async (_label, entries, go) => {
    const router = start('/nearby', entries);
    await screen.findByText('nearby');
    const seen: string[] = [];
    router.subscribe(({ location }) => seen.push(location.pathname));
    await act(() => go(router));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(router.state.location.pathname).toBe('/nearby');
    expect(screen.getByText('nearby')).toBeTruthy();
    expect(seen).toEqual([]);
    // The history is where it was: the allowed entries around it are still one step away.
    if (entries.indexOf('/language') >= 0) {
      await act(() => router.navigate(-1));
      await screen.findByText('language');
    }
  });

  it('lets a step back through the page history to a forbidden screen be undone, leaving the page where it was', async () => {
    window.history.replaceState(null, '', '/connections');
    const router = createTestRouter(routes, { browser: true });
    try {
      render(<TestRouterProvider router={router} />);
      await screen.findByText('welcome');
      await act(() => router.navigate('/nearby'));
      await screen.findByText('nearby');
      // Behind /nearby: the welcome screen (the guard replaced /connections with it).
      await act(() => router.navigate('/connections'));
      act(() => window.history.back());
      await screen.findByText('welcome');
      expect(window.location.pathname).toBe('/onboarding/welcome');
    } finally {
      window.history.replaceState(null, '', '/');
    }
  });

  it('lands a member whose sign-in the start found lost on the log-in instead of the welcome screen', async () => {
    signInLost = true;
    try {
      const router = start('/');
      await screen.findByText('log-in');
      expect(router.state.location.pathname).toBe('/onboarding/log-in');
    } finally {
      signInLost = false;
    }
  });

  it('moves to the first allowed screen when the status changes', async () => {
    const router = start('/onboarding/welcome');
    await screen.findByText('welcome');
    act(() => setStatus('signedIn'));
    await screen.findByText('hub');
    expect(router.state.location.pathname).toBe('/');

    await act(() => router.navigate('/connections'));
    await screen.findByText('connections');
    act(() => setStatus('signedOut'));
    await screen.findByText('welcome');
    expect(router.state.location.pathname).toBe('/onboarding/welcome');
  });

  it('leaves a signed-out member on the welcome screen when a screen they asked for before arrives after the sign-out', async () => {
    const router = start('/onboarding/welcome');
    await screen.findByText('welcome');
    act(() => setStatus('signedIn'));
    await screen.findByText('hub');
    await act(() => router.navigate('/connections'));
    await screen.findByText('connections');

    await act(async () => {
      void router.navigate('/circles');
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    act(() => setStatus('signedOut'));
    await screen.findByText('welcome');
    await act(async () => {
      arriveCircles();
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    expect(screen.getByText('welcome')).toBeTruthy();
    expect(screen.queryByText('circles')).toBeNull();
    expect(router.state.location.pathname).toBe('/onboarding/welcome');
    // The signed-in screens behind it stay out of reach.
    await act(() => router.navigate(-1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(router.state.location.pathname).toBe('/onboarding/welcome');
    expect(screen.getByText('welcome')).toBeTruthy();
  });
});
