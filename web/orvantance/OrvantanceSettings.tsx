import type { ReactNode } from 'react';
import { useNavigate } from 'react-router';
import {
  INHERIT,
  ORVANTANCE_NOTIFY_LEVELS,
  ORVANTANCE_THRESHOLDS,
  type EngineSetting,
  type OrvantanceScope,
  type ScopeSettings,
} from '../api/orvantanceRecords.ts';
import type { SettingsChange } from '../api/orvantance.ts';
import { useTranslation } from '../i18n/index.ts';
import { badgeCount } from '../tabs/tabs.ts';
import { ChoiceRow, type ChoiceRowOption } from '../ui/ChoiceRow.tsx';
import { OPText } from '../ui/index.ts';
import { EngineSettingRow } from './EngineSettingRow.tsx';
import { SettingsPending } from './SettingsPending.tsx';
import { birthChartRoute, engineRoute, routeHref, type OrvantanceRoute } from './engines.ts';
import { inheritKey, scopeKey, type CircleContext } from './scope.ts';
import {
  engineFieldsChange,
  engineSaveKey,
  engineStateChange,
  isBirthChartGroup,
  navigationRows,
  navigationStatus,
  notifyChange,
  SaveKeys,
  selectedLevel,
  thresholdChange,
} from './settingsRules.ts';
import { useOpeningScope, useOrvantanceSettings, type OrvantanceSettingsHook } from './useOrvantanceSettings.ts';
import { engineName, notifyLabel, thresholdLabel, type TextOf } from './words.ts';
import styles from './Orvantance.module.css';

export type SettingsView = 'all' | 'main' | 'settings';

export interface OrvantanceSettingsProps {
  scope: OrvantanceScope;
  header?: ReactNode;
  view?: SettingsView;
  circle?: CircleContext | null;
}

/**
 * The settings of one scope: open matches, trigger and notifications, and the engines. They
 * are rebuilt whenever the scope changes; the header stays, so a scope chip chosen in it
 * keeps the focus.
 */
export function OrvantanceSettings({ scope, header, view = 'all', circle = null }: OrvantanceSettingsProps) {
  const restore = useOpeningScope(scope);
  return (
    <div className={styles.view}>
      {header}
      <ScopeSettingsRows key={scopeKey(scope)} scope={scope} view={view} circle={circle} restore={restore} />
    </div>
  );
}

interface ScopeSettingsRowsProps {
  scope: OrvantanceScope;
  view: SettingsView;
  circle: CircleContext | null;
  restore: boolean;
}

function ScopeSettingsRows({ scope, view, circle, restore }: ScopeSettingsRowsProps) {
  const { t } = useTranslation();
  const hook = useOrvantanceSettings(scope, { restore });
  const { settings, loadError } = hook;
  const inheritTextKey = inheritKey(scope.scopeKind);
  const inheritLabel = inheritTextKey === null ? null : t(inheritTextKey);

  if (settings === null) return <SettingsPending loadError={loadError} sessionMissing={hook.sessionMissing} />;

  return (
    <>
      {view !== 'settings' ? <OpenMatchesRow count={settings.openCount} /> : null}
      {view !== 'main' ? <LevelRows settings={settings} hook={hook} inheritLabel={inheritLabel} /> : null}
      {view === 'settings' ? (
        <EngineRows settings={settings} hook={hook} inheritLabel={inheritLabel} />
      ) : (
        <NavigationList settings={settings} scope={scope} circle={circle} inheritLabel={inheritLabel} />
      )}
    </>
  );
}

function OpenMatchesRow({ count }: { count: number }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const badge = badgeCount(count);
  if (badge === null) return null;
  return (
    <button type="button" className={styles.row} onClick={() => void navigate('/orvantance/open')}>
      <span className={styles.dot} aria-hidden="true" />
      <OPText variant="bodyStrong" className={styles.rowText}>
        {t('app.orvantance.open')}
      </OPText>
      <span className={styles.badge} data-testid="open-count">
        {badge}
      </span>
    </button>
  );
}

interface RowsProps {
  settings: ScopeSettings;
  hook: OrvantanceSettingsHook;
  inheritLabel: string | null;
}

interface LevelRowProps {
  title: string;
  levels: readonly string[];
  label: (level: string, t: TextOf) => string;
  own: string | null;
  effective: string;
  saveKey: string;
  change: (level: string) => SettingsChange;
  hook: OrvantanceSettingsHook;
  inheritLabel: string | null;
}

/** A level of the scope: the inherit option where the scope has one, then the levels. */
function LevelRow({ title, levels, label, own, effective, saveKey, change, hook, inheritLabel }: LevelRowProps) {
  const { t } = useTranslation();
  const options: ChoiceRowOption[] = levels.map((level) => ({ key: level, label: label(level, t) }));
  return (
    <ChoiceRow
      title={title}
      options={inheritLabel === null ? options : [{ key: INHERIT, label: inheritLabel }, ...options]}
      selected={selectedLevel(own, effective, inheritLabel !== null)}
      busy={hook.isBusy(saveKey)}
      error={hook.errorText(saveKey)}
      onSelect={(level) => void hook.save(saveKey, change(level))}
    />
  );
}

function LevelRows({ settings, hook, inheritLabel }: RowsProps) {
  const { t } = useTranslation();
  return (
    <>
      <LevelRow
        title={t('app.orvantance.threshold')}
        levels={ORVANTANCE_THRESHOLDS}
        label={thresholdLabel}
        own={settings.thresholdOwn}
        effective={settings.threshold}
        saveKey={SaveKeys.threshold}
        change={thresholdChange}
        hook={hook}
        inheritLabel={inheritLabel}
      />
      <LevelRow
        title={t('app.orvantance.notifications')}
        levels={ORVANTANCE_NOTIFY_LEVELS}
        label={notifyLabel}
        own={settings.notifyOwn}
        effective={settings.notifyLevel}
        saveKey={SaveKeys.notify}
        change={notifyChange}
        hook={hook}
        inheritLabel={inheritLabel}
      />
    </>
  );
}

function EngineRows({ settings, hook, inheritLabel }: RowsProps) {
  const { t } = useTranslation();
  const row = (engine: EngineSetting) => {
    const key = engineSaveKey(engine.key);
    return (
      <EngineSettingRow
        key={engine.key}
        engine={engine}
        inheritLabel={inheritLabel}
        busy={hook.isBusy(key)}
        error={hook.errorText(key)}
        onState={(state) => void hook.save(key, engineStateChange(engine, state))}
        onNotify={(level) => void hook.save(key, engineFieldsChange(engine, { notifyLevel: level }))}
        onShowPath={(on) => void hook.save(key, engineFieldsChange(engine, { showPath: on }))}
      />
    );
  };
  const charts = settings.engines.filter(isBirthChartGroup);
  return (
    <>
      <div className={styles.list}>{settings.engines.filter((e) => !isBirthChartGroup(e)).map(row)}</div>
      {charts.length > 0 ? (
        <div className={styles.list} role="group" aria-label={t('app.orvantance.birthChart.row')}>
          <OPText variant="eyebrow" tone="secondary" className={styles.groupTitle}>
            {t('app.orvantance.birthChart.row')}
          </OPText>
          {charts.map(row)}
        </div>
      ) : null}
    </>
  );
}

interface NavigationListProps {
  settings: ScopeSettings;
  scope: OrvantanceScope;
  circle: CircleContext | null;
  inheritLabel: string | null;
}

function NavigationList({ settings, scope, circle, inheritLabel }: NavigationListProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const open = (route: OrvantanceRoute) => void navigate(routeHref(route));
  return (
    <div className={styles.list}>
      {navigationRows(settings.engines).map((row) => {
        if (row.kind === 'birthChart') {
          return (
            <NavigationRow
              key="birth-chart"
              name={t('app.orvantance.birthChart.row')}
              status={{
                text: row.count === 1 ? t('app.orvantance.birthChart.countOne') : t('app.orvantance.birthChart.count', { count: row.count }),
                tone: 'hero',
              }}
              onPress={() => open(birthChartRoute(scope, circle))}
            />
          );
        }
        const { engine } = row;
        return (
          <NavigationRow
            key={engine.key}
            engineKey={engine.key}
            name={engineName(engine.key, t)}
            status={navigationStatus(engine, settings, inheritLabel, t)}
            onPress={() => open(engineRoute(engine.key, scope, circle))}
          />
        );
      })}
    </div>
  );
}

export interface NavigationRowProps {
  name: string;
  engineKey?: string;
  status: { text: string; tone: 'hero' | 'secondary' } | null;
  onPress: () => void;
}

/** A row that opens an engine's screen (or a group of engines), with its status at the right. */
export function NavigationRow({ name, engineKey, status, onPress }: NavigationRowProps) {
  return (
    <button type="button" className={styles.row} data-engine={engineKey} onClick={onPress}>
      <OPText variant="bodyStrong" className={styles.rowText}>
        {name}
      </OPText>
      {status ? (
        <OPText variant="body" tone={status.tone} numberOfLines={1} className={styles.rowStatus}>
          {status.text}
        </OPText>
      ) : null}
    </button>
  );
}
