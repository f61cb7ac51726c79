import { useEffect, useState } from 'react';
import { actionErrorText } from '../../api/errorText.ts';
import { fetchVerification, refreshVerification, startVerification, type VerificationRecord } from '../../api/verification.ts';
import { chosenIdentityId, eligibleIdentities, failureReasonKey, providerPage, startableIdentity } from '../../account/verifyRules.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { isLocalIdentityId } from '../../state/identityState.ts';
import { BackButton, Card, Colors, FailureText, IdentityChips, KeyboardScreen, OPButton, openExternal, OPText, ShieldIcon, Spacing } from '../../ui/index.ts';
import styles from '../../forms/Forms.module.css';

/** The primary language of the host's first preferred language, for the provider's page. */
function hostLanguage(): string | null {
  const first = typeof navigator === 'undefined' ? undefined : (navigator.languages?.[0] ?? navigator.language);
  const language = first?.split('-')[0]?.toLowerCase() ?? '';
  return language === '' ? null : language;
}

export default function VerifyScreen() {
  const { t } = useTranslation();
  const { token } = useAuth();
  const { identities, selected, refreshStatus, syncIdentities } = useIdentity();
  const [record, setRecord] = useState<VerificationRecord | null>(null);
  const [picked, setPicked] = useState<string | null>(null);
  const guard = useAnswerGuard(token);
  const actions = useKeyedActions({ errorText: (reason) => actionErrorText(reason, t), errors: 'last', scope: [token], onFailed: failure });
  const busy = actions.isBusy();

  useEffect(() => {
    if (!token) return undefined;
    const ticket = guard.take();
    const timer = setTimeout(() => {
      fetchVerification(token).then(
        (answer) => {
          if (ticket.apply()) setRecord(answer);
        },
        () => {
          // Without the record nothing can be started in this visit.
        },
      );
    }, 0);
    return () => clearTimeout(timer);
  }, [token, guard]);

  const eligible = eligibleIdentities(identities);
  const chosenId = chosenIdentityId(picked, record, selected, eligible);
  const startable = startableIdentity(chosenId, eligible);
  const verified = record?.status === 'verified';

  const took = (answer: VerificationRecord) => {
    setRecord(answer);
    if (answer.status !== 'verified') return;
    success();
    void Promise.all([refreshStatus(), syncIdentities()]);
  };

  const act = async (key: string, call: (held: string) => Promise<VerificationRecord>) => {
    if (!token) return;
    const held = token;
    const result = await actions.run(key, () => call(held));
    if (result.ok) took(result.value);
  };

  const start = () => {
    if (chosenId === null) return;
    void act('start', async (held) => {
      tap();
      const { url } = await startVerification(held, chosenId, hostLanguage());
      // The check happens on the provider's page, in the system browser; this screen stays.
      const page = providerPage(url);
      if (page !== null) openExternal(page);
      return refreshVerification(held);
    });
  };

  const check = () => void act('check', refreshVerification);

  // The record may name an identity this device does not hold, or none: then it is verified without a name to say.
  const verifiedName = identities.find((i) => i.id === record?.verifiedIdentityId)?.name ?? '';

  return (
    <KeyboardScreen>
      <BackButton fallbackHref="/account" />
      <div className={styles.stackCentred}>
        <ShieldIcon size={48} color={verified ? Colors.link : Colors.textSecondary} />
        <OPText variant="title" role="heading" aria-level={1} center>
          {t('app.account.verification.title')}
        </OPText>
      </div>
      {verified ? (
        <OPText tone="hero">{verifiedName !== '' ? t('app.account.verification.verified', { name: verifiedName }) : t('app.identity.verified')}</OPText>
      ) : (
        <>
          <OPText tone="secondary">{t('app.account.verification.intro')}</OPText>
          <OPText variant="caption" tone="secondary">
            {t('app.account.verification.kept')}
          </OPText>
        </>
      )}
      {record !== null && !verified ? (
        <Card gap={Spacing.three} testId="verification-card">
          {record.status === 'started' ? (
            <>
              <OPText>{t('app.account.verification.checking')}</OPText>
              <OPButton variant="secondary" label={t('app.account.verification.refresh')} loading={busy} disabled={busy} onPress={check} />
              <OPButton variant="ghost" label={t('app.account.verification.resume')} disabled={busy || chosenId === null} onPress={start} />
            </>
          ) : null}
          {record.status === 'needs_review' ? <OPText>{t('app.account.verification.review')}</OPText> : null}
          {record.status === 'failed' ? (
            <OPText tone="accent">{t('app.account.verification.failed', { reason: t(failureReasonKey(record.failureReason)) })}</OPText>
          ) : null}
          {record.blocked === 'attempts_exhausted' ? (
            <OPText>{t('app.account.verification.gateAttempts')}</OPText>
          ) : record.blocked === 'not_configured' ? (
            <OPText>{t('app.account.verification.gateNotConfigured')}</OPText>
          ) : record.status !== 'started' ? (
            <>
              <OPText variant="eyebrow" tone="secondary">
                {t('app.account.verification.which')}
              </OPText>
              <IdentityChips identities={eligible} selectedId={chosenId} onSelect={setPicked} isPlaceholder={isLocalIdentityId} disabled={busy} />
              <OPText variant="caption" tone="secondary">
                {t('app.account.verification.whichHint')}
              </OPText>
              {startable === null ? (
                <OPText variant="caption" tone="accent">
                  {t('app.account.verification.gatePicture')}
                </OPText>
              ) : null}
              <OPButton label={t('app.account.verification.start')} loading={busy} disabled={busy || startable === null} onPress={start} />
              {record.attemptsLeft !== null ? (
                <OPText variant="caption" tone="secondary">
                  {t('app.account.verification.attemptsLeft', { count: record.attemptsLeft })}
                </OPText>
              ) : null}
            </>
          ) : null}
        </Card>
      ) : null}
      <FailureText text={actions.error} />
    </KeyboardScreen>
  );
}
