import { act, fireEvent, render, screen } from '@testing-library/react';
import { Outlet, useNavigate } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';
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

const screenNamed = (name: string) => ({
  default: function Screen() {
    const navigate = useNavigate();
    return (
      <div>
        <p>{name}</p>
        <button onClick={() => void navigate('/second')}>to second</button>
      </div>
    );
  },
});

function appWith(first: () => Promise<RouteModule>, second: () => Promise<RouteModule>) {
  const [root, ...rest] = routesFromModules({
    'app/_layout.tsx': { default: () => <Outlet /> },
    'app/first.tsx': first,
    'app/second.tsx': second,
  });
  const routes = [{ ...root, HydrateFallback: () => <div data-testid="blank" />, ErrorBoundary: RootError }, ...rest];
  const router = createTestRouter(routes, { initialEntries: ['/first'] });
  render(<TestRouterProvider router={router} />);
  return router;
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
});
