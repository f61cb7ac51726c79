import { useEffect, useMemo, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { errorText } from '../../api/errorText.ts';
import { endRealLife, renameTalkSession, summariseTalkSession, TALK_MODES, type TalkSession } from '../../api/talk.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { isLocalIdentityId } from '../../state/identityState.ts';
import { useTalk } from '../../state/talk.tsx';
import { useTalkAccess } from '../../state/talkAccess.ts';
import { sessionHref, sessionsHref } from '../../talk/calls.ts';
import { CallView } from '../../talk/CallView.tsx';
import { ChatView } from '../../talk/ChatView.tsx';
import { formatDate } from '../../api/time.ts';
import { modeLabel } from '../../talk/format.ts';
import type { TalkMuting } from '../../talk/muting.ts';
import { conversationKind, pickerMode } from '../../talk/routeParams.ts';
import { Centred, TalkConnectionFailure } from '../../talk/TalkScreenStates.tsx';
import styles from '../../talk/TalkList.module.css';
import { useTalkSession } from '../../talk/useTalkSession.ts';
import { BackButton, Chip, Colors, ExitFullscreenIcon, FullscreenIcon, GroundScreen, IconButton, KeyboardSheet, OPButton, OPField, OPText, Spinner } from '../../ui/index.ts';

const NAME_MAX = 200;

/** One conversation, in text, voice or video, with its current record. */
export default function Conversation() {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const kind = conversationKind(params.get('kind'));
  const targetId = params.get('id') ?? '';
  const talk = useTalk();
  const { token, playerId, identity } = useTalkAccess();
  // Without calls in this window a conversation opens, and starts, as a chat whatever was asked:
  // a voice or video record at the backend would ring the others into a call nobody can join.
  const callsHere = talk.videoSupported;
  const s = useTalkSession(kind, targetId, pickerMode(params.get('mode')), callsHere);
  const [fullscreen, setFullscreen] = useState(false);
  const [transcribing, setTranscribing] = useState(false);
  const [recordingBusy, setRecordingBusy] = useState(false);
  const [meeting, setMeeting] = useState<{ busy: boolean; error: string | null }>({ busy: false, error: null });
  // Ending a meeting belongs to the conversation it was pressed in: another one starts without it.
  const meetingGuard = useAnswerGuard(token, identity?.id, kind, targetId);
  const meetingScope = `${kind}\n${targetId}`;
  const [meetingFor, setMeetingFor] = useState(meetingScope);
  if (meetingFor !== meetingScope) {
    setMeetingFor(meetingScope);
    setMeeting({ busy: false, error: null });
  }
  const [endOpen, setEndOpen] = useState(false);
  const [ending, setEnding] = useState(false);

  const { connect } = talk;
  useEffect(() => {
    connect();
  }, [connect]);

  const record = s.session;
  const live = record !== null && record.endedUtc === null;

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
    if (!token || !record || meeting.busy) return;
    const ticket = meetingGuard.take();
    setMeeting({ busy: true, error: null });
    try {
      const answer = await endRealLife(token, record.id);
      if (!ticket.live) return;
      s.adopt(answer);
      setMeeting({ busy: false, error: null });
    } catch (failure) {
      if (ticket.live) setMeeting({ busy: false, error: errorText(failure, t) });
    }
  };

  const body = () => {
    if (talk.status === 'unavailable' || talk.status === 'failed') return <TalkConnectionFailure talk={talk} />;
    if (s.error) return <Centred><OPText variant="body" center role="alert">{s.error}</OPText></Centred>;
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
      <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, width: '100%', gap: 8, padding: fullscreen ? 0 : '8px 16px 0', boxSizing: 'border-box' }}>
        {fullscreen ? (
          <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
            <IconButton icon={<ExitFullscreenIcon />} label={t('app.talk.exitFullscreen')} onPress={() => setFullscreen(false)} />
          </div>
        ) : (
          <>
            <div style={{ display: 'flex', alignItems: 'center', gap: 12 }}>
              <BackButton fallbackHref="/" />
              <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minWidth: 0 }}>
                <OPText variant="heading" numberOfLines={1}>{title}</OPText>
                <OPText variant="caption" tone="secondary" numberOfLines={1}>
                  {live ? t('app.talk.inProgressSince', { time: formatDate(record.startedUtc, locale, 'clockTime') }) : t('app.talk.noConversation')}
                </OPText>
              </div>
              <IconButton icon={<FullscreenIcon />} label={t('app.talk.fullscreen')} onPress={() => setFullscreen(true)} />
            </div>
            <div style={{ display: 'flex', alignItems: 'center', gap: 8, justifyContent: 'space-between' }}>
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
              <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
                <div style={{ display: 'flex', flexDirection: 'column', flex: 1 }}>
                  <OPText variant="bodyStrong">{t('app.talk.realLife.live')}</OPText>
                  <OPText variant="caption" tone={meeting.error ? 'accent' : 'secondary'}>
                    {meeting.error ?? t('app.talk.realLife.since', { minutes: Math.max(1, Math.round(record.realLife.seconds / 60)) })}
                  </OPText>
                </div>
                <OPButton variant="secondary" compact label={t('app.talk.realLife.endMeeting')} loading={meeting.busy} onPress={() => void endMeeting()} />
              </div>
            ) : null}
            {live && s.mode !== 'Text' ? (
              <div style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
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
            <div className={styles.chips} role="radiogroup">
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
              <div role="note" style={{ display: 'flex', flexWrap: 'wrap', columnGap: 4 }}>
                <OPText variant="caption" tone="secondary">{t('app.talk.callsUnavailable')}</OPText>
                {talk.status === 'connected' ? <OPText variant="caption" tone="secondary">{t('app.talk.chatWorksAsUsual')}</OPText> : null}
              </div>
            ) : null}
          </>
        )}
        <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0 }}>{body()}</div>
      </div>
      {/* Outside the running record's row: the sheet lives on into its ended phase. */}
      <EndSheet session={s} record={record} open={endOpen} onClose={() => setEndOpen(false)} onBusy={setEnding} />
    </GroundScreen>
  );
}

interface EndSheetProps {
  session: ReturnType<typeof useTalkSession>;
  record: TalkSession | null;
  open: boolean;
  onClose(): void;
  onBusy(busy: boolean): void;
}

function EndSheet({ session: s, record, open, onClose, onBusy }: EndSheetProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useTalkAccess();
  const [name, setName] = useState('');
  const [busy, setBusyState] = useState(false);
  const setBusy = (on: boolean) => {
    setBusyState(on);
    onBusy(on);
  };
  const [failure, setFailure] = useState<string | null>(null);
  const [ended, setEnded] = useState<TalkSession | null>(null);
  const [summarising, setSummarising] = useState(false);
  // A summary asked for in a sheet the member has closed since does not open it again.
  const summaryGuard = useAnswerGuard();

  // A failed end is told by the conversation's own failure text, which the hook has just set.
  const [endFailed, setEndFailed] = useState(false);
  const shownFailure = failure ?? (endFailed ? (s.error ?? t('errors.generic')) : null);
  const close = () => {
    summaryGuard.reset();
    onClose();
    setEndFailed(false);
    setEnded(null);
    setName('');
    setFailure(null);
  };
  const endIt = async () => {
    if (!record || busy) return;
    setFailure(null);
    setEndFailed(false);
    setBusy(true);
    try {
      const trimmed = name.trim();
      if (token && trimmed !== '') {
        try {
          await renameTalkSession(token, record.id, trimmed);
        } catch (error) {
          setFailure(errorText(error, t));
          return;
        }
      }
      const answer = await s.end();
      if (answer) setEnded(answer);
      else setEndFailed(true);
    } finally {
      setBusy(false);
    }
  };
  const summarise = async () => {
    if (!token || !ended) return;
    const ticket = summaryGuard.take();
    setSummarising(true);
    setFailure(null);
    try {
      const answer = await summariseTalkSession(token, ended.id);
      if (ticket.apply()) setEnded(answer);
    } catch (error) {
      if (ticket.live) setFailure(errorText(error, t));
    } finally {
      setSummarising(false);
    }
  };

  return (
    <>
      <KeyboardSheet visible={open || ended !== null} onRequestClose={close}>
        {ended ? (
          <>
            <OPText variant="title">{t('app.talk.endedTitle')}</OPText>
            {ended.summary ? (
              <OPText variant="body">{ended.summary}</OPText>
            ) : (
              <>
                <OPText variant="body" tone="secondary">{t('app.talk.summaryOffer')}</OPText>
                <OPButton variant="secondary" label={summarising ? t('app.talk.summarising') : t('app.talk.generateSummary')} loading={summarising} onPress={() => void summarise()} />
              </>
            )}
            {shownFailure ? <OPText variant="caption" tone="accent" role="alert">{shownFailure}</OPText> : null}
            <OPButton
              variant="secondary"
              label={t('app.talk.openRecord')}
              onPress={() => {
                const id = ended.id;
                close();
                void navigate(sessionHref(id));
              }}
            />
            <OPButton variant="ghost" label={t('app.talk.close')} onPress={close} />
          </>
        ) : (
          <>
            <OPText variant="title">{t('app.talk.endTitle')}</OPText>
            <OPText variant="body" tone="secondary">{t('app.talk.endBody')}</OPText>
            <OPField label={t('app.talk.endNameLabel')} placeholder={t('app.talk.newSessionPlaceholder')} value={name} maxLength={NAME_MAX} onChangeText={setName} />
            <OPText variant="caption" tone="secondary">{t('app.talk.endNameHint')}</OPText>
            {shownFailure ? <OPText variant="caption" tone="accent" role="alert">{shownFailure}</OPText> : null}
            <OPButton label={t('app.talk.endConfirm')} loading={busy} onPress={() => void endIt()} />
            <OPButton variant="ghost" label={t('app.talk.cancel')} onPress={close} />
          </>
        )}
      </KeyboardSheet>
    </>
  );
}
