import { useTranslation } from '../../i18n/index.ts';
import { GroundScreen, ScreenHeader } from '../../ui/index.ts';

// Stands in for the help pages until they are built; a help button must never lead to a page
// without a way back.
export default function HelpTopicScreen() {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <ScreenHeader title={t('app.help.label')} fallbackHref="/" />
    </GroundScreen>
  );
}
