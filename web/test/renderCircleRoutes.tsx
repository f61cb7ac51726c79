// Test support only: circle screens at an address inside the providers they read.
import { render } from '@testing-library/react';
import { useLocation, type RouteObject } from 'react-router';
import { I18nProvider } from '../i18n/index.ts';
import { AuthProvider } from '../state/auth.tsx';
import { CirclesProvider } from '../state/circles.tsx';
import { ConnectionsProvider } from '../state/connections.tsx';
import { IdentityProvider } from '../state/identity.tsx';
import { PresenceProvider } from '../state/presence.tsx';
import { PushProvider } from '../state/push.tsx';
import { createTestRouter, TestRouterProvider } from './testRouter.tsx';

/** Renders the routes with `entries` as the history (the last one shown); returns the router. */
export function renderCircleRoutes(routes: RouteObject[], entries: string[]) {
  const router = createTestRouter(routes, { initialEntries: entries, initialIndex: entries.length - 1 });
  render(
    <I18nProvider>
      <AuthProvider>
        <IdentityProvider>
          <ConnectionsProvider>
            <CirclesProvider>
              <PushProvider>
                <PresenceProvider>
                  <TestRouterProvider router={router} />
                </PresenceProvider>
              </PushProvider>
            </CirclesProvider>
          </ConnectionsProvider>
        </IdentityProvider>
      </AuthProvider>
    </I18nProvider>,
  );
  return router;
}

/** Stands for any other screen: says where the router is. */
export function Where() {
  const location = useLocation();
  return <p>at {location.pathname + location.search}</p>;
}
