import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { availableProviders } from '../../state/auth.tsx';
import { BackButton, KeyboardScreen, OPButton, OPText } from '../../ui/index.ts';
import styles from '../../forms/Forms.module.css';

export default function ConnectScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [showProviders, setShowProviders] = useState(false);
  const providers = availableProviders();

  return (
    <KeyboardScreen
      footer={
        <>
          <OPButton label={t('connect.yes')} variant="secondary" onPress={() => setShowProviders(true)} />
          <OPButton label={t('connect.no')} onPress={() => void navigate('/onboarding/profile')} />
        </>
      }
    >
      <BackButton fallbackHref="/onboarding/welcome" />
      <div className={styles.stackTwo}>
        <OPText variant="title">{t('connect.title')}</OPText>
        <OPText tone="secondary">{t('connect.subtitle')}</OPText>
      </div>
      {showProviders ? (
        providers.length === 0 ? (
          <OPText variant="caption" tone="secondary">
            {t('connect.noneAvailable')}
          </OPText>
        ) : (
          providers.map((provider) => <OPText key={provider}>{provider}</OPText>)
        )
      ) : null}
    </KeyboardScreen>
  );
}
