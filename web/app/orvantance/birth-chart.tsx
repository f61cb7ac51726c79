import { useTranslation } from '../../i18n/index.ts';
import { BirthChartList } from '../../orvantance/BirthChartList.tsx';
import { scopeKey } from '../../orvantance/scope.ts';
import { CircleScopeChips, ScopeChips } from '../../orvantance/ScopeChips.tsx';
import { useRouteParams } from '../../orvantance/useRouteParams.ts';
import { useScreenScope } from '../../orvantance/useScopeChoosers.ts';
import styles from '../../orvantance/Orvantance.module.css';
import { GroundScreen, HelpButton, ScreenHeader } from '../../ui/index.ts';

/** The birth-chart engines of a scope. */
export default function BirthChartScreen() {
  const { t } = useTranslation();
  const { setup, scope, circleChooser, accountChooser } = useScreenScope(useRouteParams());
  const { circle, nearby } = setup;
  const chips = circle ? (
    <CircleScopeChips scope={scope} identityId={circle.identityId} onLevel={circleChooser.setLevel} />
  ) : nearby ? null : (
    <ScopeChips scope={scope} onLevel={accountChooser.setLevel} />
  );
  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.screen}>
        <ScreenHeader
          title={t('app.orvantance.birthChart.row')}
          caption={circle?.name ?? undefined}
          fallbackHref="/orvantance"
          action={<HelpButton topic="birthChart" />}
        />
        {chips}
        <BirthChartList key={scopeKey(scope)} scope={scope} circle={circle} />
      </div>
    </GroundScreen>
  );
}
