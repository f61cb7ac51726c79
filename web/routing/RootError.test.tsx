import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { reloadPage } from '../state/reloadPage.ts';
import { installFakeStorage } from '../test/testStorage.ts';
import { appRoutes } from './appRoutes.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

vi.mock('../state/reloadPage.ts', () => ({ reloadPage: vi.fn() }));

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('a screen that fails to render', () => {
  it('shows the app error screen with a reload, never the router default page', async () => {
    installFakeStorage();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const router = createTestRouter(
      appRoutes({
        default: () => {
          throw new TypeError("Cannot read properties of undefined (reading 'filedUtc')");
        },
      }),
      { initialEntries: ['/'] },
    );
    render(<TestRouterProvider router={router} />);
    // The route's screen loads lazily, which takes more than the default second on a busy machine.
    await screen.findByText('Something went wrong.', {}, { timeout: 10_000 });
    expect(screen.getByText('This screen could not be shown. Reloading the page usually helps.')).toBeTruthy();
    expect(screen.queryByText(/Unexpected Application Error/)).toBeNull();
    expect(screen.queryByText(/filedUtc/)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Reload' }));
    expect(reloadPage).toHaveBeenCalledTimes(1);
  }, 30_000);
});
