import { useNavigate } from 'react-router';
import { BirthCard } from '../../account/BirthCard.tsx';
import { CountryCard } from '../../account/CountryCard.tsx';
import { LoginCard } from '../../account/LoginCard.tsx';
import { NotificationsCard } from '../../account/NotificationsCard.tsx';
import { PhoneCard } from '../../account/PhoneCard.tsx';
import { readAccount } from '../../account/accountStatus.ts';
import { TwoFactorCard } from '../../account/TwoFactorCard.tsx';
import { useAccountChanges } from '../../account/useAccountChanges.ts';
import { useAccountRefresh } from '../../account/useAccountRefresh.ts';
import { VerificationCard } from '../../account/VerificationCard.tsx';
import { APP_VERSION, CHANGESET } from '../../api/buildInfo.ts';
import { errorText } from '../../api/errorText.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useBondLow } from '../../organism/index.ts';
import { useIdentity } from '../../state/identity.tsx';
import { Card, Colors, FailureText, KeyboardScreen, OfflineBanner, OPButton, OPLink, OPText, ScreenHeader, Spinner } from '../../ui/index.ts';
import styles from '../../forms/Forms.module.css';

// A build that was not stamped with a changeset says so after its version.
const UNSTAMPED = (CHANGESET as number) === 0;

export default function AccountScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { accountStatus, offline, statusFailure, refreshStatus } = useIdentity();
  const changes = useAccountChanges();
  const bondLow = useBondLow();
  useAccountRefresh();
  const view = accountStatus ? readAccount(accountStatus) : null;

  return (
    <KeyboardScreen contentClassName={styles.cards}>
      <ScreenHeader title={t('app.account.title')} fallbackHref="/identity" />
      <OPText variant="caption" tone="secondary" center>
        {t('app.account.version', { version: APP_VERSION }) + (UNSTAMPED ? t('app.account.versionUnstamped') : '')}
      </OPText>
      {/* With nothing heard of the account yet, the failure line below says why and is the one way to try again. */}
      <OfflineBanner visible={offline && view !== null} editingDisabled retry={{ label: t('app.account.statusRetry'), onPress: () => void refreshStatus() }} />
      {bondLow ? (
        <Card border={Colors.success}>
          <OPText style={{ color: Colors.success }}>{t('app.account.abandonedBody')}</OPText>
          <OPButton label={t('app.account.abandonedCta')} onPress={() => void navigate('/language')} />
        </Card>
      ) : null}
      {view === null && statusFailure !== null ? (
        // Nothing to show of the account yet: the failure says why, instead of a spinner that never ends.
        <FailureText
          text={errorText(statusFailure)}
          variant="body"
          tone="secondary"
          center
          retry={{ label: t('app.account.statusRetry'), onPress: () => void refreshStatus() }}
        />
      ) : view === null ? (
        <div className={styles.centredPadded}>
          <Spinner color={Colors.text} size="large" />
        </div>
      ) : view.isUnclaimed ? (
        <Card>
          <OPText variant="heading">{t('app.identity.setupTitle')}</OPText>
          <OPText tone="secondary">{t('app.identity.setupBody')}</OPText>
        </Card>
      ) : (
        <>
          <TwoFactorCard view={view} disabled={changes.disabled} />
          <LoginCard view={view} changes={changes} />
          <PhoneCard view={view} changes={changes} />
          <VerificationCard view={view} disabled={changes.disabled} />
          <CountryCard view={view} changes={changes} />
          <BirthCard view={view} changes={changes} />
          <NotificationsCard view={view} changes={changes} />
          <div className={styles.centred}>
            <OPLink label={t('app.account.switchLanguage')} disabled={changes.disabled} onPress={() => void navigate('/language')} />
          </div>
        </>
      )}
    </KeyboardScreen>
  );
}
