import { I18nProvider, useTranslation } from '../i18n/index.ts';
import { reloadPage } from '../state/reloadPage.ts';
import { GroundScreen, OPButton, OPText } from '../ui/index.ts';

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
  return (
    <GroundScreen>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 16, paddingTop: 32 }} data-testid="root-error" role="alert">
        <OPText variant="heading">{t('common.crashTitle')}</OPText>
        <OPText tone="secondary">{t('common.crashBody')}</OPText>
        <OPButton label={t('common.reload')} onPress={reloadPage} />
      </div>
    </GroundScreen>
  );
}
