import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { Colors, IdentityAvatar, MemberText, OPButton, OPText } from '../ui/index.ts';
import { openConversation } from './calls.ts';
import { useObservable } from './sdk/observableValue.ts';
import type { CallSnapshot, VideoCall, VideoClient } from './sdk/types.ts';
import { useCallSnapshots } from './useCallSnapshots.ts';
import styles from './RingingOverlay.module.css';

const inCall = (s: CallSnapshot) => s.callingState === 'joined' || s.callingState === 'joining';
const over = (s: CallSnapshot) => s.callingState === 'left' || s.callingState === 'failed';

/**
 * Incoming calls, over every screen. It starts no ring and times none: the client rejects a
 * second ring as busy by itself, and an unanswered ring ends when the library drops it.
 */
export function RingingOverlay({ client }: { client: VideoClient }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const calls = useObservable(client.calls);
  const snapshots = useCallSnapshots(calls);
  const lastOpened = useRef<string | null>(null);
  const push = (href: string) => void navigate(href);

  // However a ringing call came to be joined, the member lands in its conversation.
  useEffect(() => {
    calls.forEach((call, i) => {
      const snapshot = snapshots[i];
      if (!snapshot?.ringing || !inCall(snapshot) || call.id === lastOpened.current) return;
      lastOpened.current = call.id;
      openConversation(snapshot, push);
    });
  });

  const index = snapshots.findIndex((s) => s.ringing && !over(s));
  const call: VideoCall | undefined = calls[index];
  const snapshot = snapshots[index];

  useEffect(() => {
    if (!call || !snapshot || inCall(snapshot)) return undefined;
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === 'Escape') void call.decline().catch(() => undefined);
    };
    window.addEventListener('keyup', onKeyUp);
    return () => window.removeEventListener('keyup', onKeyUp);
  }, [call, snapshot]);

  if (!call || !snapshot || inCall(snapshot)) return null;
  const creator = snapshot.creator;
  const title = creator?.name || creator?.id || t('app.connections.unknownMember');
  const mode = snapshot.cameraDefaultOn ? t('app.talk.modeVideo') : t('app.talk.modeVoice');

  const answer = async () => {
    lastOpened.current = call.id;
    try {
      await call.join();
      openConversation(call.state.get(), push);
    } catch {
      // The ring stays or ends as the library decides; nothing to tell here.
    }
  };

  return (
    // A stray click beside the sheet declines nothing: only Decline, Back and Escape do.
    <div className={styles.layer}>
      <div className={styles.sheet} role="dialog" aria-modal="true" aria-label={t('app.talk.incomingCall')}>
        <IdentityAvatar name={creator?.name || creator?.id || '?'} imageUrl={creator?.image ?? null} seed={creator?.id ?? null} size={88} />
        <OPText variant="title" center>
          <MemberText text={title} />
        </OPText>
        <OPText variant="body" tone="secondary" center>
          {`${t('app.talk.incomingCall')} - ${mode}`}
        </OPText>
        <div className={styles.buttons}>
          <OPButton variant="secondary" label={t('app.talk.decline')} onPress={() => void call.decline().catch(() => undefined)} />
          <OPButton label={t('app.talk.accept')} color={Colors.accent} onPress={() => void answer()} />
        </div>
      </div>
    </div>
  );
}
