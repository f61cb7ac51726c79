import { useEffect, useMemo, useState } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router';
import { errorText } from '../../api/errorText.ts';
import { endRealLife, TALK_MODES, type TalkTargetKind } from '../../api/talk.ts';
import { useTranslation } from '../../i18n/index.ts';
import { isLocalIdentityId } from '../../state/identityState.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { useTalk } from '../../talk/talk.tsx';
import { useTalkAccess } from '../../talk/talkAccess.ts';
import { sessionsHref } from '../../talk/calls.ts';
import { CallView } from '../../talk/CallView.tsx';
import { ChatView } from '../../talk/ChatView.tsx';
import { formatDate } from '../../api/time.ts';
import { modeLabel } from '../../talk/format.ts';
import type { TalkMuting } from '../../talk/muting.ts';
import { conversationKind, pickerMode } from '../../talk/routeParams.ts';
import { Centred, TalkConnectionFailure } from '../../talk/TalkScreenStates.tsx';
import styles from '../../talk/Conversation.module.css';
import { EndConversationSheet } from '../../talk/EndConversationSheet.tsx';
import list from '../../talk/TalkList.module.css';
import { useTalkSession } from '../../talk/useTalkSession.ts';
import { BackButton, Chip, Colors, ExitFullscreenIcon, FailureText, FullscreenIcon, GroundScreen, IconButton, MemberText, OPButton, OPText, Spinner } from '../../ui/index.ts';

const END_MEETING = 'endMeeting';

/**
 * One conversation, in text, voice or video, with its current record. The screen follows its
 * address: another conversation (a link, an answered ring) is a screen of its own, so nothing
 * of the one before carries over, its call least of all.
 */
export default function Conversation() {
  const [params] = useSearchParams();
  const kind = conversationKind(params.get('kind'));
  const targetId = params.get('id') ?? '';
  return <ConversationScreen key={`${kind}\n${targetId}`} kind={kind} targetId={targetId} />;
}

function ConversationScreen({ kind, targetId }: { kind: TalkTargetKind; targetId: string }) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const [params] = useSearchParams();
  const talk = useTalk();
  const { token, playerId, identity } = useTalkAccess();
  // Without calls in this window a conversation opens, and starts, as a chat whatever was asked:
  // a voice or video record at the backend would ring the others into a call nobody can join.
  const callsHere = talk.videoSupported;
  // Every visit of the address (a push of the same conversation in another mode, as answering
  // a ring does) sets the mode it names.
  const s = useTalkSession(kind, targetId, pickerMode(params.get('mode')), callsHere, location.key);
  const [fullscreen, setFullscreen] = useState(false);
  const [transcribing, setTranscribing] = useState(false);
  const [recordingBusy, setRecordingBusy] = useState(false);
  // Ending a meeting belongs to the conversation it was pressed in: another one starts without it.
  const meeting = useKeyedActions({ errorText: (failure) => errorText(failure, t), scope: [token, identity?.id, kind, targetId] });
  const [endOpen, setEndOpen] = useState(false);
  const [ending, setEnding] = useState(false);
  // A new visit (a call answered over the sheet) shows what it came for, not the end sheet.
  const [visit, setVisit] = useState(location.key);
  if (visit !== location.key) {
    setVisit(location.key);
    setEndOpen(false);
  }

  const { connect } = talk;
  useEffect(() => {
    connect();
  }, [connect]);

  const record = s.session;
  const live = record !== null && record.endedUtc === null;
  const since = live ? formatDate(record.startedUtc, locale, 'clockTime') : '';

  const hiddenUserIds = useMemo(() => {
    if (!record) return [];
    return record.mutes
      .filter((m) => m.forEveryone || m.byPlayerId === playerId)
      .map((m) => record.participants.find((p) => p.playerId === m.playerId)?.identityId)
      .filter((id): id is string => typeof id === 'string');
  }, [record, playerId]);

  const muting: TalkMuting = {
    kind,
    sessionId: record?.id ?? '',
    circleId: kind === 'Circle' ? targetId : null,
    canManage: record?.canManage ?? false,
    mutes: record?.mutes ?? [],
    myPlayerId: playerId,
    myIdentityId: identity && !isLocalIdentityId(identity.id) ? identity.id : null,
    token,
    participants: record?.participants ?? [],
    refresh: s.refresh,
  };

  const endMeeting = async () => {
    if (!token || !record) return;
    const run = await meeting.run(END_MEETING, () => endRealLife(token, record.id));
    if (run.ok) s.adopt(run.value);
  };
  const meetingFailure = meeting.errorOf(END_MEETING);

  const body = () => {
    if (talk.status === 'unavailable' || talk.status === 'failed') return <TalkConnectionFailure talk={talk} />;
    if (s.error) return <Centred><FailureText text={s.error} variant="body" tone="primary" center /></Centred>;
    if (talk.status === 'connected' && s.opened) {
      if (s.mode === 'Text' || !callsHere) return <ChatView type={s.opened.channel.type} id={s.opened.channel.id} hiddenUserIds={hiddenUserIds} muting={muting} />;
      if (s.call) {
        return (
          <CallView
            callType={s.call.type}
            callId={s.call.id}
            video={s.mode === 'Video'}
            participants={record?.participants ?? []}
            onMode={(mode) => void s.setMode(mode)}
            onTalkSeconds={s.reportTalkSeconds}
            muting={muting}
          />
        );
      }
      if (live) return <Centred><Spinner color={Colors.textSecondary} /><OPText variant="body" tone="secondary">{t('app.talk.startingCall')}</OPText></Centred>;
      return <Centred><OPText variant="body" tone="secondary">{t('app.talk.startToCall')}</OPText></Centred>;
    }
    return <Centred><Spinner color={Colors.textSecondary} /></Centred>;
  };

  const title = s.opened?.targetName || record?.targetName || t('app.talk.conversation');
  return (
    <GroundScreen edges={['top', 'left', 'right']} plain>
      <div className={fullscreen ? `${styles.screen} ${styles.fullscreen}` : styles.screen}>
        {fullscreen ? (
          <div className={styles.exitBar}>
            <IconButton icon={<ExitFullscreenIcon />} label={t('app.talk.exitFullscreen')} onPress={() => setFullscreen(false)} />
          </div>
        ) : (
          <>
            <div className={styles.header}>
              <BackButton fallbackHref="/" />
              <div className={styles.headerText}>
                <OPText variant="heading" numberOfLines={1}>
                  <MemberText text={title} />
                </OPText>
                <OPText variant="caption" tone="secondary" numberOfLines={1}>
                  {live ? (since !== '' ? t('app.talk.inProgressSince', { time: since }) : t('app.talk.sessionLive')) : t('app.talk.noConversation')}
                </OPText>
              </div>
              <IconButton icon={<FullscreenIcon />} label={t('app.talk.fullscreen')} onPress={() => setFullscreen(true)} />
            </div>
            <div className={styles.actions}>
              {live ? (
                <>
                  <OPButton variant="secondary" compact label={t('app.talk.end')} disabled={ending} onPress={() => setEndOpen(true)} />
                  <Chip
                    kind="action"
                    label={record.transcriptionStopped ? t('app.talk.writeDown') : t('app.talk.stopWritingDown')}
                    busy={transcribing}
                    onPress={() => {
                      setTranscribing(true);
                      void s.setTranscription(record.transcriptionStopped).finally(() => setTranscribing(false));
                    }}
                  />
                </>
              ) : (
                <>
                  <OPButton compact label={t('app.talk.newSession')} loading={s.starting} onPress={() => void s.start()} />
                  <Chip kind="action" label={t('app.talk.sessions')} onPress={() => void navigate(sessionsHref({ kind, id: targetId }))} />
                </>
              )}
            </div>
            {record?.realLife?.live ? (
              <div className={styles.line}>
                <div className={styles.lineText}>
                  <OPText variant="bodyStrong">{t('app.talk.realLife.live')}</OPText>
                  {meetingFailure ? (
                    <FailureText text={meetingFailure} />
                  ) : (
                    <OPText variant="caption" tone="secondary">
                      {t('app.talk.realLife.since', { minutes: Math.max(1, Math.round(record.realLife.seconds / 60)) })}
                    </OPText>
                  )}
                </div>
                <OPButton variant="secondary" compact label={t('app.talk.realLife.endMeeting')} loading={meeting.isBusy(END_MEETING)} onPress={() => void endMeeting()} />
              </div>
            ) : null}
            {live && s.mode !== 'Text' ? (
              <div className={styles.line}>
                {record.recordingLive ? <OPText variant="caption" tone="accent">{t('app.talk.usage.recording')}</OPText> : null}
                <OPButton
                  variant={record.recordingLive ? 'secondary' : 'ghost'}
                  compact
                  label={record.recordingLive ? t('app.talk.usage.stopRecording') : t('app.talk.usage.record')}
                  loading={recordingBusy}
                  onPress={() => {
                    setRecordingBusy(true);
                    void s.setRecording(!record.recordingLive).finally(() => setRecordingBusy(false));
                  }}
                />
              </div>
            ) : null}
            <div className={list.chips} role="radiogroup">
              {TALK_MODES.map((mode) => (
                <Chip
                  key={mode}
                  kind="radio"
                  label={modeLabel(mode, t)}
                  selected={s.mode === mode}
                  disabled={!s.opened || (mode !== 'Text' && !callsHere)}
                  onPress={() => void s.setMode(mode)}
                />
              ))}
            </div>
            {/* Told once, here; that chat works is said only while it does. */}
            {!callsHere ? (
              <div role="note" className={styles.note}>
                <OPText variant="caption" tone="secondary">{t('app.talk.callsUnavailable')}</OPText>
                {talk.status === 'connected' ? <OPText variant="caption" tone="secondary">{t('app.talk.chatWorksAsUsual')}</OPText> : null}
              </div>
            ) : null}
          </>
        )}
        <div className={styles.body}>{body()}</div>
      </div>
      {/* Outside the running record's row: the sheet lives on into its ended phase. */}
      <EndConversationSheet session={s} record={record} open={endOpen} onClose={() => setEndOpen(false)} onBusy={setEnding} />
    </GroundScreen>
  );
}
