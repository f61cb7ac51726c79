import { useTranslation } from '../i18n/index.ts';
import { BackButton, GroundScreen, OPText } from '../ui/index.ts';

/** What an address that names no screen shows. */
export default function NotFoundScreen() {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 16, paddingTop: 32 }} data-testid="not-found">
        <BackButton fallbackHref="/" />
        <OPText variant="heading">{t('common.notFound')}</OPText>
      </div>
    </GroundScreen>
  );
}
