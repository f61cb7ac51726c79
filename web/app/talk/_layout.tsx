import { useEffect } from 'react';
import { Outlet, useLocation } from 'react-router';
import { useIdentity } from '../../state/identity.tsx';
import { useTalk } from '../../talk/talk.tsx';
import { needsTalkConnection } from '../../talk/routeParams.ts';
import styles from '../../talk/Talk.module.css';
import { CHAT_THEME, TalkConnecting, TalkSignInAgain, TalkWithoutIdentity } from '../../talk/TalkScreenStates.tsx';

/** The talk area: asks for the talk connection and puts its clients in scope of its screens. */
export default function TalkLayout() {
  const { connect, eligible, settling, status, chatClient, videoClient, sdk } = useTalk();
  const { pathname } = useLocation();
  const { syncFailure, syncIdentities } = useIdentity();

  useEffect(() => {
    connect();
  }, [connect]);

  // Only once nothing is settling any more does an ineligible member need to sign in again.
  // Settling on a placeholder identity waits for the backend's list, which may have failed.
  if (!eligible && settling && syncFailure !== null) return <TalkWithoutIdentity failure={syncFailure} retry={() => void syncIdentities()} />;
  if (!eligible) return settling ? <TalkConnecting /> : <TalkSignInAgain />;
  const stack = (
    <div className={styles.stack}>
      <Outlet />
    </div>
  );
  // The records are the backend's alone: they show at once, however the connection goes.
  if (!needsTalkConnection(pathname)) return stack;
  if (status === 'idle' || status === 'connecting') return <TalkConnecting />;
  // A failed or unavailable connection: the screens show their own failure text.
  if (!chatClient || !sdk) return stack;
  const { ChatRoot, VideoRoot } = sdk.widgets;
  const chat = (
    <ChatRoot client={chatClient} theme={CHAT_THEME}>
      {stack}
    </ChatRoot>
  );
  // Without WebRTC there is no video client; chat works all the same.
  return videoClient ? <VideoRoot client={videoClient}>{chat}</VideoRoot> : chat;
}
