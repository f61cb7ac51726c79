// Test support only: screens rendered at an address inside the providers of a signed-in app.
import { render } from '@testing-library/react';
import type { ComponentType, ReactNode } from 'react';
import { type RouteObject } from 'react-router';
import { I18nProvider } from '../i18n/index.ts';
import { AuthProvider } from '../state/auth.tsx';
import { IdentityProvider } from '../state/identity.tsx';
import { createTestRouter, TestRouterProvider } from './testRouter.tsx';

export type StoreProvider = ComponentType<{ children?: ReactNode }>;

/**
 * Renders the routes with localisation, sign-in and identities, and inside those the stores the
 * screens read (outermost first); `at` is the address, or the history with the last one shown.
 * Returns the router.
 */
export function renderRoutes(routes: RouteObject[], at: string | string[], stores: readonly StoreProvider[] = []) {
  const router = createTestRouter(routes, { initialEntries: typeof at === 'string' ? [at] : at });
  const inner = stores.reduceRight<ReactNode>((children, Store) => <Store>{children}</Store>, <TestRouterProvider router={router} />);
  render(
    <I18nProvider>
      <AuthProvider>
        <IdentityProvider>{inner}</IdentityProvider>
      </AuthProvider>
    </I18nProvider>,
  );
  return router;
}
