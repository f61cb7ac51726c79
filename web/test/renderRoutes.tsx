// Test support only: screens rendered at an address inside the providers of a signed-in app.
import { render } from '@testing-library/react';
import { type RouteObject } from 'react-router';
import { I18nProvider } from '../i18n/index.ts';
import { AuthProvider } from '../state/auth.tsx';
import { IdentityProvider } from '../state/identity.tsx';
import { createTestRouter, TestRouterProvider } from './testRouter.tsx';

/** Renders the routes at `path` with localisation, sign-in and identities; returns the router. */
export function renderRoutes(routes: RouteObject[], path: string) {
  const router = createTestRouter(routes, { initialEntries: [path] });
  render(
    <I18nProvider>
      <AuthProvider>
        <IdentityProvider>
          <TestRouterProvider router={router} />
        </IdentityProvider>
      </AuthProvider>
    </I18nProvider>,
  );
  return router;
}
