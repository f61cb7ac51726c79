import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { errorText } from '../api/errorText.ts';
import { renameTalkSession, summariseTalkSession, type TalkSession } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { useTalkAccess } from './talkAccess.ts';
import { FailureText, KeyboardSheet, MemberText, OPButton, OPField, OPText } from '../ui/index.ts';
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

const END = 'end';
const SUMMARY = 'summary';

/** Ends the running conversation, with a name if one is given, then offers its summary and record. */
export function EndConversationSheet({ session: s, record, open, onClose, onBusy }: EndConversationSheetProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useTalkAccess();
  const [name, setName] = useState('');
  const [ended, setEnded] = useState<TalkSession | null>(null);
  // One call at a time, the last failure shown. A summary asked for in a sheet the member has
  // closed since does not open it again: it belongs to the ended record it was asked for.
  const actions = useKeyedActions({ errorText: (error) => errorText(error, t), errors: 'last', scope: [ended?.id ?? null] });
  const busy = actions.isBusy(END);
  const summarising = actions.isBusy(SUMMARY);
  const failure = actions.error;
  useEffect(() => onBusy(busy), [busy, onBusy]);

  // A failed end is told by the conversation's own failure text, which the hook has just set.
  const [endFailed, setEndFailed] = useState(false);
  const shownFailure = failure ?? (endFailed ? (s.error ?? t('errors.generic')) : null);
  const close = () => {
    onClose();
    setEndFailed(false);
    setEnded(null);
    setName('');
    actions.clearError(END);
    actions.clearError(SUMMARY);
  };
  const endIt = async () => {
    if (!record) return;
    const run = await actions.run(END, async () => {
      setEndFailed(false);
      const trimmed = name.trim();
      // A name that could not be given ends nothing: its failure stands.
      if (token && trimmed !== '') await renameTalkSession(token, record.id, trimmed);
      return s.end();
    });
    if (!run.ok) return;
    if (run.value) setEnded(run.value);
    else setEndFailed(true);
  };
  const summarise = async () => {
    if (!token || !ended) return;
    const run = await actions.run(SUMMARY, () => summariseTalkSession(token, ended.id));
    if (run.ok) setEnded(run.value);
  };

  return (
    <KeyboardSheet visible={open || ended !== null} onRequestClose={close}>
      {ended ? (
        <>
          <OPText variant="title">{t('app.talk.endedTitle')}</OPText>
          {ended.summary ? (
            <OPText variant="body">
              <MemberText text={ended.summary} kind="body" />
            </OPText>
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
