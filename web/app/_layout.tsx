import { useEffect, useRef, useState } from 'react';
import { I18nProvider } from '../i18n/index.ts';
import { pingDeviceOnce } from '../routing/deviceStart.ts';
import { guardOf } from '../routing/guards.ts';
import { loadMemberStores, useLoadedMemberStores } from '../routing/memberStoresLoader.ts';
import { PendingScreen } from '../routing/PendingScreen.tsx';
import { RootStack } from '../routing/RootStack.tsx';
import { useScreen } from '../routing/routeTable.ts';
import { loadFonts } from '../routing/start.ts';
import { AuthProvider, useAuth } from '../state/auth.tsx';
import { useAccountStanding } from '../state/standing.ts';
import { setAvatarToken } from '../ui/avatar.ts';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

const fill = { display: 'flex', flex: 1, minWidth: 0, minHeight: 0, backgroundColor: VOID_BACKGROUND } as const;

// The member's stores (routing/MemberStores.tsx) sit inside these two.
export default function RootLayout() {
  return (
    <I18nProvider>
      <AuthProvider>
        <RootView />
      </AuthProvider>
    </I18nProvider>
  );
}

/**
 * The member's stores once a screen needs them: signed in, a standing to show, or a screen
 * open whatever the status (those wait for the stores in their route). Once taken they stay:
 * moving the screens under them remounts the screens. A signed-out start fetches none of them.
 */
function useMemberStores(needed: boolean) {
  const stores = useLoadedMemberStores();
  const [failure, setFailure] = useState<unknown>(null);
  const taken = useRef(false);
  if (needed && stores) taken.current = true;
  useEffect(() => {
    if (!needed) return;
    let live = true;
    loadMemberStores().catch((error: unknown) => {
      if (live) setFailure(error);
    });
    return () => {
      live = false;
    };
  }, [needed]);
  // The root's error screen takes over, as for a screen that cannot load.
  if (failure !== null) throw failure;
  return { stores: taken.current ? stores : null, waiting: needed && !stores };
}

function RootView() {
  const { status, token, signInLost, tokenUnreadable } = useAuth();
  const standing = useAccountStanding();
  const screen = useScreen();
  const [fontsSettled, setFontsSettled] = useState(false);
  const { stores, waiting } = useMemberStores(status === 'signedIn' || standing !== null || (screen !== null && guardOf(screen) === null));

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
  // The member's stores (after a sign-in, mostly) may take a while: never a blank page for long.
  if (waiting) return <PendingScreen />;
  const stack = <RootStack status={status} signInLost={signInLost} />;
  if (!stores) return <div style={{ ...fill, flexDirection: 'column' }}>{stack}</div>;
  // Signed out, links the shell hands over wait as the pending link (main.tsx) for after sign-in.
  const { MemberStores, AccountStandingGate, DesktopLinkOpening, KeyringNotice } = stores;
  // While the token could not be read the stores asked for nothing as the member; once it has
  // been read they are mounted anew, so that everything loads as after a start with it.
  return (
    <MemberStores key={tokenUnreadable ? 'token-unread' : 'token-read'}>
      <div style={{ ...fill, flexDirection: 'column' }}>
        <DesktopLinkOpening signedIn={status === 'signedIn'} />
        <KeyringNotice />
        {stack}
        <AccountStandingGate />
      </div>
    </MemberStores>
  );
}
