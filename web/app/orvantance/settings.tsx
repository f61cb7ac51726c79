import { useTranslation } from '../../i18n/index.ts';
import { OrvantanceSettings } from '../../orvantance/OrvantanceSettings.tsx';
import { scopeKey } from '../../orvantance/scope.ts';
import { ScreenScopeChips } from '../../orvantance/ScopeChips.tsx';
import { useRouteParams } from '../../orvantance/useRouteParams.ts';
import { useScreenScope } from '../../orvantance/useScopeChoosers.ts';
import styles from '../../orvantance/Orvantance.module.css';
import { GroundScreen, ScreenHeader } from '../../ui/index.ts';

/** Every setting of one scope: the account or an identity, a circle membership, or nearby. */
export default function OrvantanceSettingsScreen() {
  const { t } = useTranslation();
  const screen = useScreenScope(useRouteParams());
  const { setup, scope } = screen;
  const { circle, nearby } = setup;
  const title = circle ? 'app.orvantance.circleSettings' : nearby ? 'app.orvantance.nearby.entries' : 'app.orvantance.settings';

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.screen}>
        <ScreenHeader title={t(title)} caption={circle?.name ?? undefined} fallbackHref="/orvantance" />
        <OrvantanceSettings
          key={scopeKey(scope)}
          scope={scope}
          view={nearby ? 'all' : 'settings'}
          circle={circle}
          header={<ScreenScopeChips screen={screen} />}
        />
      </div>
    </GroundScreen>
  );
}
