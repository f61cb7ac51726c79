import { useEffect, useId, useRef, useState } from 'react';
import { useLocation, useNavigate, type Location } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { Colors, IdentityAvatar, KeyboardSheet, MemberText, OPButton, OPText } from '../ui/index.ts';
import { openConversation, targetOf, type TalkTarget } from './calls.ts';
import { conversationKind } from './routeParams.ts';
import { useObservable } from './sdk/observableValue.ts';
import type { CallSnapshot, VideoCall, VideoClient } from './sdk/types.ts';
import { useCallSnapshots } from './useCallSnapshots.ts';
import styles from './RingingOverlay.module.css';

const inCall = (s: CallSnapshot) => s.callingState === 'joined' || s.callingState === 'joining';
const over = (s: CallSnapshot) => s.callingState === 'left' || s.callingState === 'failed';
const waiting = (s: CallSnapshot | undefined) => !!s && s.ringing && !inCall(s) && !over(s);

/** The conversation screen of that target is the one on screen. */
function showing(location: Location, target: TalkTarget): boolean {
  if (location.pathname.replace(/\/+$/, '') !== '/talk/conversation') return false;
  const params = new URLSearchParams(location.search);
  return conversationKind(params.get('kind')) === target.kind && (params.get('id') ?? '') === target.id;
}

/**
 * Incoming calls, over every screen and every sheet. It starts no ring and times none: the
 * client rejects a second ring as busy by itself, and an unanswered ring ends when the
 * library drops it. Answering joins nothing here: it opens the call's conversation, whose
 * call view joins the call, so a call is never joined without its view on screen (and
 * leaving that screen leaves the call).
 */
export function RingingOverlay({ client }: { client: VideoClient }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const calls = useObservable(client.calls);
  const snapshots = useCallSnapshots(calls);
  const lastOpened = useRef<string | null>(null);
  const titleId = useId();
  const lineId = useId();
  // The ring answered last: while its conversation is on screen, that screen joins it (or says
  // why it cannot), so the ring gives way to it. Anywhere else (the member went back before the
  // call was joined, the conversation had no call to join) it rings on, to be answered or
  // declined. It gives way only once the address it opened has landed (the one it was pressed
  // on may show the same conversation, with a sheet open), so a second click of the press
  // never lands on whatever lay beneath the ring meanwhile.
  const [answered, setAnswered] = useState<{ id: string; from: string } | null>(null);
  // Where the member pressed Answer, until the conversation is there: a second press meanwhile
  // would open it twice.
  const answeringAt = useRef<string | null>(null);
  useEffect(() => {
    answeringAt.current = null;
  }, [location.key]);
  const push = (href: string) => void navigate(href);

  // A ringing call joined another way (its conversation's call view) brings the member to
  // that conversation, unless it is the one on screen already.
  useEffect(() => {
    calls.forEach((call, i) => {
      const snapshot = snapshots[i];
      if (!snapshot?.ringing || !inCall(snapshot) || call.id === lastOpened.current) return;
      lastOpened.current = call.id;
      const target = targetOf(snapshot);
      if (target && !showing(location, target)) openConversation(snapshot, push);
    });
  });

  // Once the answered ring is joined, ended or dropped, the same call may ring again later.
  useEffect(() => {
    if (answered !== null && !calls.some((call, i) => call.id === answered.id && waiting(snapshots[i]))) setAnswered(null);
  }, [answered, calls, snapshots]);

  const givesWay = (call: VideoCall, snapshot: CallSnapshot) => {
    if (answered === null || call.id !== answered.id || location.key === answered.from) return false;
    const target = targetOf(snapshot);
    return target !== null && showing(location, target);
  };
  const index = calls.findIndex((call, i) => {
    const s = snapshots[i];
    return waiting(s) && s !== undefined && !givesWay(call, s);
  });
  const call: VideoCall | undefined = calls[index];
  const snapshot = snapshots[index];
  if (!call || !snapshot) return null;

  const creator = snapshot.creator;
  const title = creator?.name || creator?.id || t('app.connections.unknownMember');
  const mode = snapshot.cameraDefaultOn ? t('app.talk.modeVideo') : t('app.talk.modeVoice');
  // A ring that names no conversation has no screen to be answered on.
  const target = targetOf(snapshot);
  const decline = () => void call.decline().catch(() => undefined);
  const answer = () => {
    if (!target || answeringAt.current === location.key) return;
    answeringAt.current = location.key;
    lastOpened.current = call.id;
    setAnswered({ id: call.id, from: location.key });
    openConversation(snapshot, push);
  };

  return (
    // A stray click beside the sheet declines nothing: only Decline and Escape do. The ring comes
    // while the member does something else (types in the chat box): it takes the focus on
    // itself, so no key meant for that answers or declines it.
    <KeyboardSheet
      visible
      onTop
      unprompted
      onRequestClose={decline}
      labelledBy={titleId}
      describedBy={lineId}
      sheetClassName={styles.sheet}
      layerClassName={styles.layer}
      scrollable={false}
    >
      <IdentityAvatar name={creator?.name || creator?.id || '?'} imageUrl={creator?.image ?? null} seed={creator?.id ?? null} size={88} />
      <OPText variant="title" center id={titleId}>
        <MemberText text={title} />
      </OPText>
      <OPText variant="body" tone="secondary" center id={lineId}>
        {`${t('app.talk.incomingCall')} - ${mode}`}
      </OPText>
      <div className={styles.buttons}>
        <OPButton variant="secondary" label={t('app.talk.decline')} onPress={decline} />
        <OPButton label={t('app.talk.accept')} color={Colors.accent} disabled={!target} onPress={answer} />
      </div>
    </KeyboardSheet>
  );
}
