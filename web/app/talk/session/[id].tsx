import { useEffect, useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { errorText } from '../../../api/errorText.ts';
import {
  endTalkSession,
  fetchTalkSession,
  renameTalkSession,
  setTalkDeletionConsent,
  stopTalkTranscription,
  summariseTalkSession,
  translateTalkSession,
  type TalkSession,
} from '../../../api/talk.ts';
import { dotted, inSentence, useTranslation } from '../../../i18n/index.ts';
import { useAnswerGuard } from '../../../state/answerGuard.ts';
import { useAuth } from '../../../state/auth.tsx';
import { useKeyedActions } from '../../../state/keyedActions.ts';
import { conversationHref } from '../../../talk/calls.ts';
import { downloadConversationDocument } from '../../../talk/downloadDocument.ts';
import { formatDate, formatMinutesSeconds } from '../../../api/time.ts';
import { formatTalkDuration, languageBase, modeLabel, sessionDuration, sessionTitle, sessionWhen } from '../../../talk/format.ts';
import { RecordingList } from '../../../talk/RecordingList.tsx';
import { conversationKind } from '../../../talk/routeParams.ts';
import { TranscriptAttachments } from '../../../talk/TranscriptAttachments.tsx';
import styles from '../../../talk/TalkList.module.css';
import { BackButton, Colors, FailureText, GroundScreen, KeyboardSheet, MemberText, OPButton, OPField, OPLink, OPText, ScreenHeader, Spinner } from '../../../ui/index.ts';

type Action = 'end' | 'translate' | 'original' | 'summary' | 'document' | 'stop' | 'consent' | 'rename';
type Slot = 'end' | 'translation' | 'summary' | 'document' | 'say' | 'rename';
const SLOT: Record<Action, Slot> = { end: 'end', translate: 'translation', original: 'translation', summary: 'summary', document: 'document', stop: 'say', consent: 'say', rename: 'rename' };
const NAME_MAX = 200;

/** One conversation record: who, how long, transcript, recordings, summary, translation, consent. */
export default function TalkSessionView() {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const id = useParams().id ?? '';
  const guard = useAnswerGuard(token, id);
  const [record, setRecord] = useState<TalkSession | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  // One action at a time on the record shown; the last failure stands at its place. Moving to
  // another record (or signing out) drops the action before, with its answer and its failure.
  const actions = useKeyedActions({ errorText: (error) => errorText(error, t), errors: 'last', scope: [token, id] });
  const running = actions.busyKey as Action | null;
  const [renaming, setRenaming] = useState(false);
  const [draft, setDraft] = useState('');

  useEffect(() => {
    setRecord(null);
    setLoadError(null);
    setRenaming(false);
    if (!token) {
      setLoadError(t('errors.generic'));
      return;
    }
    const ticket = guard.take();
    fetchTalkSession(token, id).then(
      (answer) => {
        if (ticket.apply()) setRecord(answer);
      },
      (error: unknown) => {
        if (ticket.apply()) setLoadError(errorText(error, t));
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [guard, token, id]);

  /** Runs one action; a record it answers with replaces the one shown. */
  const act = async (action: Action, work: (token: string) => Promise<TalkSession | void>, fixedFailure?: string): Promise<boolean> => {
    if (!token) return false;
    const run = await actions.run(action, () => work(token), fixedFailure === undefined ? {} : { errorText: () => fixedFailure });
    if (!run.ok) return false;
    if (run.value) setRecord(run.value);
    return true;
  };

  if (!record) {
    return (
      <GroundScreen>
        <div className={styles.scroll}>
          <BackButton fallbackHref="/talk/sessions" />
          {loadError ? (
            <FailureText text={loadError} variant="body" tone="secondary" />
          ) : (
            <div className={styles.loading}>
              <Spinner color={Colors.textSecondary} />
            </div>
          )}
        </div>
      </GroundScreen>
    );
  }

  const live = record.endedUtc === null;
  const deleted = record.deletedUtc !== null;
  const lines = record.transcript ?? [];
  const stoppedAt = formatDate(record.transcriptionStoppedUtc ?? record.startedUtc, locale, 'clockTime');
  // "10:30 · Ann (via text)": a time or a name that cannot be read is left out, not left as a gap.
  const lineHead = (line: (typeof lines)[number]) => {
    const via = t(line.mode === 'Video' ? 'app.talk.viaVideo' : line.mode === 'Voice' ? 'app.talk.viaVoice' : 'app.talk.viaText');
    return dotted([formatDate(line.utc, locale, 'clockTime'), line.name.trim() !== '' ? `${inSentence(line.name)} (${via})` : `(${via})`]);
  };
  const duration = sessionDuration(record);
  const failureAt = (slot: Slot) => <FailureText text={actions.errorWhere((key) => SLOT[key as Action] === slot)} />;
  const title = sessionTitle(record, t);
  const offersTranslation =
    !live && !deleted && !!record.language && languageBase(record.language) !== languageBase(locale) && (!!record.summary || lines.length > 0);

  const summary = () => {
    if (deleted) return <OPText variant="body" tone="secondary">{t('app.talk.sessionDeleted')}</OPText>;
    if (record.summary) return <OPText variant="body"><MemberText text={record.summary} kind="body" /></OPText>;
    if (live) return <OPText variant="body" tone="secondary">{t('app.talk.sessionLive')}</OPText>;
    if (record.pendingTranscripts > 0) return <OPText variant="body" tone="secondary">{t('app.talk.transcriptPending')}</OPText>;
    if (lines.length === 0) return <OPText variant="body" tone="secondary">{t('app.talk.transcriptEmpty')}</OPText>;
    return (
      <>
        <OPText variant="body" tone="secondary">{t('app.talk.summaryOffer')}</OPText>
        <OPButton
          variant="secondary"
          label={running === 'summary' ? t('app.talk.summarising') : t('app.talk.generateSummary')}
          loading={running === 'summary'}
          disabled={running !== null}
          onPress={() => void act('summary', (tk) => summariseTalkSession(tk, record.id))}
        />
      </>
    );
  };

  const closeRename = () => {
    setRenaming(false);
    actions.clearError('rename');
  };
  const saveName = async () => {
    const name = draft.trim();
    if (name === '') return;
    const shownTranscript = record.transcript;
    // The sheet closes only once the new name is in: a failure stays readable in it.
    const done = await act('rename', async (tk) => {
      const answer = await renameTalkSession(tk, record.id, name);
      return { ...answer, transcript: shownTranscript };
    });
    if (done) setRenaming(false);
  };

  return (
    <GroundScreen>
      <div className={styles.scroll}>
        <ScreenHeader
          title={title}
          fallbackHref="/talk/sessions"
          caption={dotted([
            record.targetName ? inSentence(record.targetName) : null,
            sessionWhen(record, locale),
            duration === null ? null : formatTalkDuration(duration, t),
            record.modesUsed.map((m) => modeLabel(m, t)).filter(Boolean).join(' + '),
          ])}
        />
        <div className={styles.chips}>
          {live ? <OPLink label={t('app.talk.openConversation')} onPress={() => void navigate(conversationHref({ kind: conversationKind(record.targetKind), id: record.targetId }, 'Text'))} /> : null}
          {!deleted ? (
            <OPLink
              label={t('app.talk.rename')}
              onPress={() => {
                setDraft(record.name ?? '');
                setRenaming(true);
              }}
            />
          ) : null}
        </div>
        {live ? (
          <div className={styles.section}>
            <OPButton variant="secondary" label={t('app.talk.endConversation')} loading={running === 'end'} disabled={running !== null} onPress={() => void act('end', (tk) => endTalkSession(tk, record.id))} />
            {failureAt('end')}
          </div>
        ) : null}
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">{t('app.talk.participants')}</OPText>
          {record.participants.map((p) => (
            <div key={p.playerId} className={styles.rowText}>
              <OPText variant="bodyStrong">{dotted([p.name ? inSentence(p.name) : null, p.isMe ? t('app.circles.you') : null])}</OPText>
              <OPText variant="caption" tone="secondary">
                {dotted([
                  p.modesUsed.includes('Voice') || p.modesUsed.includes('Video') ? t('app.talk.talkTime', { time: formatMinutesSeconds(p.talkSeconds) }) : null,
                  p.consentedToDeletion ? t('app.talk.consented') : null,
                ])}
              </OPText>
            </div>
          ))}
        </div>
        {offersTranslation ? (
          <div className={styles.section}>
            {record.translatedTo ? (
              <>
                <OPText variant="caption" tone="secondary">{t('app.talk.translated', { language: record.language ?? '' })}</OPText>
                <OPButton variant="ghost" label={t('app.talk.showOriginal')} loading={running === 'original'} disabled={running !== null} onPress={() => void act('original', (tk) => fetchTalkSession(tk, record.id))} />
              </>
            ) : (
              <OPButton
                variant="ghost"
                label={running === 'translate' ? t('app.talk.translating') : t('app.talk.translate')}
                loading={running === 'translate'}
                disabled={running !== null}
                onPress={() => void act('translate', (tk) => translateTalkSession(tk, record.id, locale), t('app.talk.translateFailed'))}
              />
            )}
            {failureAt('translation')}
          </div>
        ) : null}
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">{t('app.talk.summary')}</OPText>
          {summary()}
          {failureAt('summary')}
        </div>
        {!deleted && lines.length > 0 ? (
          <div className={styles.section}>
            <OPButton
              variant="secondary"
              label={t('app.talk.download')}
              loading={running === 'document'}
              disabled={running !== null}
              onPress={() => void act('document', (tk) => downloadConversationDocument({ token: tk, sessionId: record.id, language: record.translatedTo, fallbackName: title }).then(() => undefined))}
            />
            {record.summary ? null : <OPText variant="caption" tone="secondary">{t('app.talk.downloadNote')}</OPText>}
            {failureAt('document')}
          </div>
        ) : null}
        {!deleted ? <RecordingList recordings={record.recordings ?? []} locale={locale} /> : null}
        {!deleted ? (
          <div className={styles.section}>
            <OPText variant="eyebrow" tone="secondary">{t('app.talk.transcript')}</OPText>
            {record.transcriptionStopped ? (
              <OPText variant="caption" tone="secondary">
                {stoppedAt !== '' ? t('app.talk.transcriptionStoppedAt', { time: stoppedAt }) : t('app.talk.transcriptionStoppedEarly')}
              </OPText>
            ) : null}
            {lines.length === 0 ? (
              <OPText variant="body" tone="secondary">{live ? t('app.talk.transcriptLive') : t('app.talk.transcriptEmpty')}</OPText>
            ) : (
              lines.map((line, i) => (
                <div key={`${line.utc}-${i}`} className={styles.rowText}>
                  <OPText variant="caption" tone="secondary">
                    {lineHead(line)}
                  </OPText>
                  {line.text ? <OPText variant="body"><MemberText text={line.text} kind="body" /></OPText> : null}
                  <TranscriptAttachments attachments={line.attachments} />
                </div>
              ))
            )}
          </div>
        ) : null}
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">{t('app.talk.consentTitle')}</OPText>
          {live && !record.transcriptionStopped ? (
            <OPButton variant="secondary" label={t('app.talk.stopTranscription')} loading={running === 'stop'} disabled={running !== null} onPress={() => void act('stop', (tk) => stopTalkTranscription(tk, record.id))} />
          ) : null}
          {!deleted ? (
            <>
              <OPText variant="caption" tone="secondary">{t('app.talk.deletionExplain', { count: record.deletionConsents, total: record.participants.length })}</OPText>
              <OPButton
                variant="ghost"
                label={record.myDeletionConsent ? t('app.talk.withdrawConsent') : t('app.talk.agreeDelete')}
                loading={running === 'consent'}
                disabled={running !== null}
                onPress={() => void act('consent', (tk) => setTalkDeletionConsent(tk, record.id, !record.myDeletionConsent))}
              />
            </>
          ) : null}
          {failureAt('say')}
        </div>
      </div>
      <KeyboardSheet visible={renaming} onRequestClose={closeRename}>
        <OPText variant="title">{t('app.talk.rename')}</OPText>
        <OPField label={t('app.talk.newSessionName')} value={draft} maxLength={NAME_MAX} onChangeText={setDraft} />
        {failureAt('rename')}
        <OPButton label={t('app.talk.save')} loading={running === 'rename'} disabled={draft.trim() === '' || running !== null} onPress={() => void saveName()} />
        <OPButton variant="ghost" label={t('app.talk.cancel')} onPress={closeRename} />
      </KeyboardSheet>
    </GroundScreen>
  );
}
