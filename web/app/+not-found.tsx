import { useTranslation } from '../i18n/index.ts';
import { BackButton, GroundScreen, OPText } from '../ui/index.ts';
import styles from '../routing/Routing.module.css';

/** What an address that names no screen shows. */
export default function NotFoundScreen() {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <div className={styles.message} data-testid="not-found">
        <BackButton fallbackHref="/" />
        <OPText variant="heading">{t('common.notFound')}</OPText>
      </div>
    </GroundScreen>
  );
}
