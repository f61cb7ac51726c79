import { useTranslation } from '../../i18n/index.ts';
import { BirthChartList } from '../../orvantance/BirthChartList.tsx';
import { scopeKey } from '../../orvantance/scope.ts';
import { ScreenScopeChips } from '../../orvantance/ScopeChips.tsx';
import { useRouteParams } from '../../orvantance/useRouteParams.ts';
import { useScreenScope } from '../../orvantance/useScopeChoosers.ts';
import styles from '../../orvantance/Orvantance.module.css';
import { GroundScreen, HelpButton, ScreenHeader } from '../../ui/index.ts';

/** The birth-chart engines of a scope. */
export default function BirthChartScreen() {
  const { t } = useTranslation();
  const screen = useScreenScope(useRouteParams());
  const { scope, setup } = screen;
  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.screen}>
        <ScreenHeader
          title={t('app.orvantance.birthChart.row')}
          caption={setup.circle?.name ?? undefined}
          fallbackHref="/orvantance"
          action={<HelpButton topic="birthChart" />}
        />
        <ScreenScopeChips screen={screen} />
        <BirthChartList key={scopeKey(scope)} scope={scope} circle={setup.circle} />
      </div>
    </GroundScreen>
  );
}
