import { useState } from 'react';
import { useNavigate } from 'react-router';
import { errorText } from '../api/errorText.ts';
import { renameTalkSession, summariseTalkSession, type TalkSession } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useTalkAccess } from './talkAccess.ts';
import { FailureText, KeyboardSheet, OPButton, OPField, OPText } from '../ui/index.ts';
import { sessionHref } from './calls.ts';
import type { TalkSessionHook } from './useTalkSession.ts';

const NAME_MAX = 200;

export interface EndConversationSheetProps {
  session: TalkSessionHook;
  record: TalkSession | null;
  open: boolean;
  onClose(): void;
  onBusy(busy: boolean): void;
}

/** Ends the running conversation, with a name if one is given, then offers its summary and record. */
export function EndConversationSheet({ session: s, record, open, onClose, onBusy }: EndConversationSheetProps) {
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
          <FailureText text={shownFailure} />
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
          <FailureText text={shownFailure} />
          <OPButton label={t('app.talk.endConfirm')} loading={busy} onPress={() => void endIt()} />
          <OPButton variant="ghost" label={t('app.talk.cancel')} onPress={close} />
        </>
      )}
    </KeyboardSheet>
  );
}
