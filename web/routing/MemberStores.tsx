import type { ReactNode } from 'react';
import { BarcodesProvider } from '../codes/barcodes.tsx';
import { CirclesProvider } from '../circles/circles.tsx';
import { ConnectionsProvider } from '../connections/connections.tsx';
import { IdentityProvider } from '../state/identity.tsx';
import { NotificationsProvider } from '../notifications/notifications.tsx';
import { PresenceProvider } from '../presence/presence.tsx';
import { ProximityProvider } from '../proximity/proximity.tsx';
import { PushProvider } from '../state/push.tsx';
import { SessionProvider } from '../state/session.tsx';
import { TalkProvider } from '../talk/talk.tsx';

export { DesktopLinkOpening } from '../links/useDesktopLinkOpening.ts';
export { KeyringNotice } from './KeyringNotice.tsx';
export { AccountStandingGate } from '../moderation/AccountStandingGate.tsx';

// The member's stores, inside the language and sign-in providers of the root layout. They
// come in a chunk of their own (memberStoresLoader.ts): the welcome screen needs none of them.
// Outermost first; each provider may use every provider outside it.
export function MemberStores({ children }: { children?: ReactNode }) {
  return (
    <IdentityProvider>
      <ConnectionsProvider>
        <CirclesProvider>
          <NotificationsProvider>
            <PushProvider>
              <PresenceProvider>
                <BarcodesProvider>
                  <ProximityProvider>
                    <SessionProvider>
                      <TalkProvider>{children}</TalkProvider>
                    </SessionProvider>
                  </ProximityProvider>
                </BarcodesProvider>
              </PresenceProvider>
            </PushProvider>
          </NotificationsProvider>
        </CirclesProvider>
      </ConnectionsProvider>
    </IdentityProvider>
  );
}
