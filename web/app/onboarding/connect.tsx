import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { availableProviders } from '../../state/auth.tsx';
import { BackButton, KeyboardScreen, OPButton, OPText, Spacing } from '../../ui/index.ts';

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
      <div style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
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
