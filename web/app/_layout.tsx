import { useEffect, useState } from 'react';
import { I18nProvider } from '../i18n/index.ts';
import { useDesktopLinkOpening } from '../links/useDesktopLinkOpening.ts';
import { AccountStandingGate } from '../moderation/AccountStandingGate.tsx';
import { pingDeviceOnce } from '../routing/deviceStart.ts';
import { RootStack } from '../routing/RootStack.tsx';
import { loadFonts } from '../routing/start.ts';
import { AuthProvider, useAuth } from '../state/auth.tsx';
import { BarcodesProvider } from '../state/barcodes.tsx';
import { CirclesProvider } from '../state/circles.tsx';
import { ConnectionsProvider } from '../state/connections.tsx';
import { IdentityProvider } from '../state/identity.tsx';
import { NotificationsProvider } from '../state/notifications.tsx';
import { PushProvider } from '../state/push.tsx';
import { SessionProvider } from '../state/session.tsx';
import { TalkProvider } from '../state/talk.tsx';
import { setAvatarToken } from '../ui/index.ts';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

const fill = { display: 'flex', flex: 1, minWidth: 0, minHeight: 0, backgroundColor: VOID_BACKGROUND } as const;

// Outermost first; each provider may use every provider outside it.
export default function RootLayout() {
  return (
    <I18nProvider>
      <AuthProvider>
        <IdentityProvider>
          <ConnectionsProvider>
            <CirclesProvider>
              <NotificationsProvider>
                <PushProvider>
                  <BarcodesProvider>
                    <SessionProvider>
                      <TalkProvider>
                        <RootView />
                      </TalkProvider>
                    </SessionProvider>
                  </BarcodesProvider>
                </PushProvider>
              </NotificationsProvider>
            </CirclesProvider>
          </ConnectionsProvider>
        </IdentityProvider>
      </AuthProvider>
    </I18nProvider>
  );
}

function RootView() {
  const { status, token, signInLost } = useAuth();
  const [fontsSettled, setFontsSettled] = useState(false);
  useDesktopLinkOpening(status === 'signedIn');

  useEffect(() => {
    let live = true;
    void pingDeviceOnce(() => live);
    void loadFonts().then(() => {
      if (live) setFontsSettled(true);
    });
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    setAvatarToken(token);
  }, [token]);

  // Takes over from the page's blank view with the same colour, so the start never flashes.
  if (!fontsSettled || status === 'loading') return <div style={fill} />;
  return (
    <div style={{ ...fill, flexDirection: 'column' }}>
      <RootStack status={status} signInLost={signInLost} />
      <AccountStandingGate />
    </div>
  );
}
