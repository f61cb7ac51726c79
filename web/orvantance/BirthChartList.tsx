import { useNavigate } from 'react-router';
import type { EngineSetting, OrvantanceScope } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { BirthChartSetup } from './BirthChartSetup.tsx';
import { engineRoute, routeHref } from './engines.ts';
import { NavigationRow } from './OrvantanceSettings.tsx';
import type { CircleContext } from './scope.ts';
import { SettingsPending } from './SettingsPending.tsx';
import { facetsLine, facetsOnOf, isBirthChartGroup, type StatusText } from './settingsRules.ts';
import { useOrvantanceSettings } from './useOrvantanceSettings.ts';
import { engineName, type TextOf } from './words.ts';
import styles from './Orvantance.module.css';

/** A birth-chart engine's status in the list: not available yet, or the facets it asks about. */
export function birthChartStatus(engine: EngineSetting, t: TextOf): StatusText {
  if (!engine.isImplemented) return { text: t('app.orvantance.comingSoon'), tone: 'secondary' };
  return { text: facetsLine(engine, ' · ', t), tone: facetsOnOf(engine).length === 0 ? 'secondary' : 'hero' };
}

export interface BirthChartListProps {
  scope: OrvantanceScope;
  circle: CircleContext | null;
}

/** The birth-chart engines of one scope, each opening its chart screen in that scope. */
export function BirthChartList({ scope, circle }: BirthChartListProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { settings, loadError, sessionMissing } = useOrvantanceSettings(scope);
  if (settings === null) return <SettingsPending loadError={loadError} sessionMissing={sessionMissing} />;
  const charts = settings.engines.filter(isBirthChartGroup);
  if (charts.length === 0) return <BirthChartSetup />;
  return (
    <div className={styles.list}>
      {charts.map((engine) => (
        <NavigationRow
          key={engine.key}
          engineKey={engine.key}
          name={engineName(engine.key, t)}
          status={birthChartStatus(engine, t)}
          onPress={() => void navigate(routeHref(engineRoute(engine.key, scope, circle)))}
        />
      ))}
    </div>
  );
}
