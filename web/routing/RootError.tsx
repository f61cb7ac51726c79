import { useLocation, useNavigate } from 'react-router';
import { I18nProvider, useTranslation } from '../i18n/index.ts';
import { reloadPage } from '../state/reloadPage.ts';
import { hasInAppHistory } from '../ui/history.ts';
import { GroundScreen, OPButton, OPText } from '../ui/index.ts';
import styles from './Routing.module.css';

/**
 * What the page shows when a screen fails to render, in place of the router's own page.
 * It stands in for the whole root layout, so it brings its own localisation.
 */
export function RootError() {
  return (
    <I18nProvider>
      <RootErrorScreen />
    </I18nProvider>
  );
}

function RootErrorScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  // A screen whose code keeps failing to load fails again on reload: going back (or to the
  // start, for a screen opened straight from its address) always leads out.
  const goBack = () => {
    if (hasInAppHistory(location)) void navigate(-1);
    else void navigate('/', { replace: true });
  };
  return (
    <GroundScreen>
      <div className={styles.message} data-testid="root-error" role="alert">
        <OPText variant="heading">{t('common.crashTitle')}</OPText>
        <OPText tone="secondary">{t('common.crashBody')}</OPText>
        <OPButton label={t('common.reload')} onPress={reloadPage} />
        <OPButton label={t('common.back')} variant="secondary" onPress={goBack} />
      </div>
    </GroundScreen>
  );
}
