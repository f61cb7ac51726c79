import { useState } from 'react';
import { useNavigate } from 'react-router';
import { cancelEmailChange, resendConfirmationEmail } from '../api/account.ts';
import { useTranslation } from '../i18n/index.ts';
import { Card, FailureText, OPButton, OPLink, OPText } from '../ui/index.ts';
import type { AccountView } from './accountStatus.ts';
import type { AccountChanges } from './useAccountChanges.ts';
import styles from '../forms/Forms.module.css';

/** The login address, its confirmation and a waiting new address; the ways to change both. */
export function LoginCard({ view, changes }: { view: AccountView; changes: AccountChanges }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [resent, setResent] = useState(false);
  const { disabled } = changes;

  const resend = async () => {
    if (await changes.run('resend', resendConfirmationEmail)) setResent(true);
  };

  return (
    <Card>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.account.credentials')}
      </OPText>
      <OPText variant="caption" tone="secondary">
        {t('app.account.loginEmail')}
      </OPText>
      <OPText variant="bodyStrong">{view.email}</OPText>
      {view.emailConfirmed ? null : (
        <div className={styles.lineBaseline}>
          <OPText variant="caption" tone="secondary">
            {resent ? t('app.account.emailResent') : t('app.account.emailUnconfirmed')}
          </OPText>
          <OPLink label={t('app.account.emailResend')} loading={changes.busy === 'resend'} disabled={disabled} onPress={() => void resend()} />
        </div>
      )}
      {view.pendingEmail ? (
        <>
          <OPText tone="hero">{t('app.account.pendingEmail', { email: view.pendingEmail })}</OPText>
          <OPButton
            variant="ghost"
            label={t('app.account.cancelPending')}
            loading={changes.busy === 'cancel'}
            disabled={disabled}
            onPress={() => void changes.run('cancel', cancelEmailChange)}
          />
        </>
      ) : null}
      <FailureText text={changes.errorFor('resend', 'cancel')} />
      <div className={styles.line}>
        <OPButton variant="secondary" compact label={t('app.account.changeEmail')} disabled={disabled} onPress={() => void navigate('/account/email')} />
        <OPButton
          variant="secondary"
          compact
          label={t('app.account.changePassword')}
          disabled={disabled}
          onPress={() => void navigate('/account/password')}
        />
      </div>
    </Card>
  );
}
