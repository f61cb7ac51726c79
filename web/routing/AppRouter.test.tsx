import { act, fireEvent, screen } from '@testing-library/react';
import { Outlet } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { namedScreen, renderTestRouter, type TestRouter } from '../test/testRouter.tsx';
import { routesFromModules, type RouteModule } from './fileRoutes.ts';
import { RootError } from './RootError.tsx';

afterEach(() => {
  vi.restoreAllMocks();
});

/** A route file's module that arrives (or fails) when the test says so. */
function deferredModule() {
  let arrive: (module: RouteModule) => void = () => undefined;
  let fail: (error: Error) => void = () => undefined;
  const module = new Promise<RouteModule>((resolve, reject) => {
    arrive = resolve;
    fail = reject;
  });
  return { load: () => module, arrive, fail };
}

const screenNamed = (name: string) => ({ default: namedScreen(name, 'second') });

function appWith(first: () => Promise<RouteModule>, second: () => Promise<RouteModule>, third: () => Promise<RouteModule> = async () => screenNamed('third')) {
  const [root, ...rest] = routesFromModules({
    'app/_layout.tsx': { default: () => <Outlet /> },
    'app/first.tsx': first,
    'app/second.tsx': second,
    'app/third.tsx': third,
  });
  const routes = [{ ...root, HydrateFallback: () => <div data-testid="blank" />, ErrorBoundary: RootError }, ...rest];
  return renderTestRouter(routes, { initialEntries: ['/first'] });
}

describe('the app router', () => {
  it('keeps the plain background while the first screen loads, and the old screen while the next one does', async () => {
    const first = deferredModule();
    const second = deferredModule();
    appWith(first.load, second.load);
    expect(screen.getByTestId('blank')).toBeTruthy();

    await act(async () => first.arrive(screenNamed('first')));
    await screen.findByText('first');
    expect(screen.queryByTestId('blank')).toBeNull();

    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'to second' }));
      await new Promise((resolve) => setTimeout(resolve, 10));
    });
    // No blank flash: the old screen stays until the new one's code is in.
    expect(screen.getByText('first')).toBeTruthy();
    expect(screen.queryByTestId('blank')).toBeNull();
    await act(async () => second.arrive(screenNamed('second')));
    await screen.findByText('second');
    expect(screen.queryByText('first')).toBeNull();
  });

  it('shows the app error screen when a screen chunk fails to load, and its way back leads to the screen before', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const second = deferredModule();
    const router = appWith(async () => screenNamed('first'), second.load);
    await screen.findByText('first');

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'to second' })));
    await act(async () => second.fail(new Error('Failed to fetch dynamically imported module')));
    await screen.findByTestId('root-error');
    expect(router.state.location.pathname).toBe('/second');
    expect(screen.queryByText(/dynamically imported/)).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await screen.findByText('first');
    expect(router.state.location.pathname).toBe('/first');
    expect(screen.queryByTestId('root-error')).toBeNull();
  });

  it('keeps one history entry for a screen asked for twice while its code loads', async () => {
    const second = deferredModule();
    const router = appWith(async () => screenNamed('first'), second.load);
    await screen.findByText('first');

    // A double click: the first screen is still shown when the second click lands.
    const button = screen.getByRole('button', { name: 'to second' });
    await act(async () => {
      fireEvent.click(button);
      fireEvent.click(button);
    });
    await act(async () => second.arrive(screenNamed('second')));
    await screen.findByText('second');

    // One step back leads to the screen before, not to the same screen again.
    await act(() => router.navigate(-1));
    await screen.findByText('first');
    expect(router.state.location.pathname).toBe('/first');
  });

  it.each([
    ['a step back', (router: TestRouter) => router.navigate(-1), 'first'],
    ['a push of a screen whose code is in', (router: TestRouter) => router.navigate('/third'), 'third'],
  ])('shows the later navigation, not the earlier one whose code arrives after it: %s', async (_label, later, shown) => {
    const second = deferredModule();
    const router = appWith(async () => screenNamed('first'), second.load);
    await screen.findByText('first');

    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'to second' })));
    await act(async () => {
      await later(router);
    });
    await screen.findByText(shown);
    await act(async () => second.arrive(screenNamed('second')));
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(screen.getByText(shown)).toBeTruthy();
    expect(screen.queryByText('second')).toBeNull();
    expect(router.state.location.pathname).toBe(`/${shown}`);
  });

  it('tries a failed screen chunk again when it is navigated to again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let attempts = 0;
    const router = appWith(
      async () => screenNamed('first'),
      async () => {
        attempts += 1;
        if (attempts === 1) throw new Error('Failed to fetch dynamically imported module');
        return screenNamed('second');
      },
    );
    await screen.findByText('first');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'to second' })));
    await screen.findByTestId('root-error');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await screen.findByText('first');
    await act(() => router.navigate(1));
    await screen.findByText('second');
    expect(router.state.location.pathname).toBe('/second');
  });
});
