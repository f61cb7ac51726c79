import { useId, useState } from 'react';
import type { Ban } from '../api/ban.ts';
import { actionErrorText, errorText, isApiError, request } from '../api/request.ts';
import { appealBan, withdrawAppeal } from '../api/standing.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { clearStanding, noteBan, useAccountStanding } from '../state/standing.ts';
import { FailureText, KeyboardSheet, OPButton, OPField, OPText } from '../ui/index.ts';
import { DEFAULT_SUPPORT_EMAIL, formatStandingDate, suspendedTexts } from './standingTexts.ts';
import styles from './AccountStandingGate.module.css';

export const APPEAL_MAX = 500;
const START_OVER = 'startOver';
const APPEAL = 'appeal';
const CHECK = 'check';
const APPEAL_MIN_HEIGHT = 160;

/** Lays the account standing over every screen: the gone dialog or the suspended sheet. */
export function AccountStandingGate() {
  const standing = useAccountStanding();
  if (standing === null) return null;
  const supportEmail = standing.supportEmail ?? DEFAULT_SUPPORT_EMAIL;
  if (standing.kind === 'gone') return <GoneDialog supportEmail={supportEmail} />;
  return <SuspendedSheet ban={standing.ban} supportEmail={supportEmail} />;
}

function GoneDialog({ supportEmail }: { supportEmail: string }) {
  const { t } = useTranslation();
  const { logOut } = useIdentity();
  const actions = useKeyedActions((failure) => actionErrorText(failure, t));
  const titleId = useId();

  const startOver = () =>
    void actions.run(START_OVER, async () => {
      clearStanding();
      // The account is gone: what the device still keeps of its member goes too, as on the
      // identity tab's log-out, so the next member finds nothing of theirs.
      await logOut({ clearDevice: true });
    });

  return (
    // It comes by itself, over whatever the member was doing: a key meant for that must not
    // clear the device, so the focus lands on the dialog, not on its button.
    <KeyboardSheet visible unprompted labelledBy={titleId} onRequestClose={() => undefined} scrollable={false}>
      <div className={styles.block} data-testid="standing-gone">
        <OPText variant="heading" id={titleId}>
          {t('app.moderation.goneTitle')}
        </OPText>
        <OPText tone="secondary">{t('app.moderation.goneBody', { email: supportEmail })}</OPText>
        <FailureText text={actions.errorOf(START_OVER)} tone="danger" />
        <OPButton label={t('app.moderation.goneAction')} loading={actions.isBusy(START_OVER)} onPress={startOver} />
      </div>
    </KeyboardSheet>
  );
}

function SuspendedSheet({ ban, supportEmail }: { ban: Ban; supportEmail: string }) {
  const { t, locale } = useTranslation();
  const { token } = useAuth();
  const [draft, setDraft] = useState('');
  const actions = useKeyedActions((failure) => errorText(failure, t));
  const busy = actions.isBusy(APPEAL);
  const checking = actions.isBusy(CHECK);
  const appealError = actions.errorOf(APPEAL);
  const texts = suspendedTexts(ban, t, locale, supportEmail);
  const hasToken = typeof token === 'string' && token !== '';
  const titleId = useId();

  // The appeal calls answer with the ban as it now stands; an answer that is no valid ban keeps the shown one.
  const runAppealCall = async (call: () => Promise<Ban | null>, onDone?: () => void) => {
    const done = await actions.run(APPEAL, call);
    if (!done.ok) return;
    if (done.value) noteBan(done.value);
    onDone?.();
  };

  const send = () => {
    const text = draft.trim();
    if (!hasToken || checking || busy || text === '') return;
    void runAppealCall(
      () => appealBan(token, ban.id, text, locale),
      () => setDraft(''),
    );
  };

  const withdraw = () => {
    if (!hasToken || checking || busy) return;
    void runAppealCall(() => withdrawAppeal(token, ban.id));
  };

  const checkAgain = () => {
    if (!hasToken || busy || checking) return;
    void actions.run(CHECK, async () => {
      try {
        // A success clears the standing inside request(), and the sheet goes with it.
        await request('/api/mobile/status', { token });
      } catch (failure) {
        // Still suspended: request() has taken the ban again, and the sheet says all there is.
        if (!(isApiError(failure) && failure.code === 'account_suspended')) throw failure;
      }
    });
  };

  return (
    // Laid over whatever the member was doing: a key meant for that presses nothing here.
    <KeyboardSheet visible unprompted labelledBy={titleId} onRequestClose={() => undefined}>
      <div className={styles.block} data-testid="standing-suspended">
        <OPText variant="heading" id={titleId}>
          {texts.title}
        </OPText>
        <OPText>{texts.reason}</OPText>
        {texts.reasonText ? <OPText tone="secondary">{texts.reasonText}</OPText> : null}
        <OPText tone="secondary">{texts.body}</OPText>
        {texts.appeal === null ? null : (
          <div className={styles.appeal}>
            {texts.appeal === 'filed' && ban.appeal ? (
              <>
                <OPText variant="bodyStrong">
                  {t('app.moderation.appealFiled', { date: formatStandingDate(ban.appeal.filedUtc, locale) })}
                </OPText>
                <OPText tone="secondary">{ban.appeal.text}</OPText>
                <FailureText text={appealError} tone="danger" />
                <OPButton
                  variant="secondary"
                  label={t('app.moderation.appealWithdraw')}
                  loading={busy}
                  disabled={!hasToken || checking}
                  onPress={withdraw}
                />
              </>
            ) : (
              <>
                <OPText variant="bodyStrong">{t('app.moderation.appealTitle')}</OPText>
                <OPText tone="secondary">{t('app.moderation.appealBody')}</OPText>
                <OPField
                  label={t('app.moderation.appealPlaceholder')}
                  placeholder={t('app.moderation.appealPlaceholder')}
                  value={draft}
                  onChangeText={setDraft}
                  maxLength={APPEAL_MAX}
                  showCount
                  minHeight={APPEAL_MIN_HEIGHT}
                  readOnly={busy}
                  error={appealError}
                />
                <OPButton
                  label={t('app.moderation.appealSend')}
                  loading={busy}
                  disabled={!hasToken || checking || draft.trim() === ''}
                  onPress={send}
                />
              </>
            )}
          </div>
        )}
        <FailureText text={actions.errorOf(CHECK)} tone="danger" />
        <OPButton
          variant="ghost"
          label={t('app.moderation.checkAgain')}
          loading={checking}
          disabled={!hasToken || busy}
          onPress={checkAgain}
        />
      </div>
    </KeyboardSheet>
  );
}
