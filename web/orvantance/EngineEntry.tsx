import { useState, type ReactNode } from 'react';
import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { ChildrenIcon, GroundScreen, HelpButton, OPText, ScreenHeader } from '../ui/index.ts';
import type { EngineContext } from './engineContext.ts';
import { inheritKey, scopeKey, type AccountLevel, type CircleLevel } from './scope.ts';
import { CircleScopeChips, ExtraChip, ScopeChips } from './ScopeChips.tsx';
import { SettingsPending } from './SettingsPending.tsx';
import { engineFieldsChange, entryBody, type EngineFields } from './settingsRules.ts';
import { useOpeningScope, useOrvantanceSettings } from './useOrvantanceSettings.ts';
import { useRouteParams } from './useRouteParams.ts';
import { useScreenScope } from './useScopeChoosers.ts';
import { engineName } from './words.ts';
import styles from './Orvantance.module.css';

export interface EngineEntryProps {
  engineKey: string;
  helpTopic?: string | null;
  caption?: string;
  hideScope?: boolean;
  /** The content shown for the whole vocabulary, behind the "everything" chip. */
  browse?: (scope: OrvantanceScope) => ReactNode;
  /** The engine's body. */
  children: (context: EngineContext) => ReactNode;
  /** What is shown while the engine is not set up; the body when absent. */
  setup?: (context: EngineContext) => ReactNode;
}

/** The frame of every engine screen: header, scope chips, and the engine's body for the chosen scope. */
export function EngineEntry({ engineKey, helpTopic, caption, hideScope = false, browse, children, setup }: EngineEntryProps) {
  const { t } = useTranslation();
  const params = useRouteParams();
  const { setup: route, scope, circleChooser, accountChooser } = useScreenScope(params);
  const [browsing, setBrowsing] = useState(false);
  const restore = useOpeningScope(scope);

  const chooseCircle = (level: CircleLevel) => {
    setBrowsing(false);
    circleChooser.setLevel(level);
  };
  const chooseAccount = (level: AccountLevel) => {
    setBrowsing(false);
    accountChooser.setLevel(level);
  };
  const everything = browse ? (
    <ExtraChip
      icon={<ChildrenIcon size={16} />}
      label={t('app.orvantance.scopeEverything')}
      active={browsing}
      onPress={() => setBrowsing(true)}
    />
  ) : null;

  let chips: ReactNode = null;
  if (!hideScope && scope.scopeKind !== 'Nearby') {
    chips =
      route.circle !== null ? (
        <CircleScopeChips scope={scope} identityId={route.circle.identityId} onLevel={chooseCircle} trailing={everything} browsing={browsing} />
      ) : (
        <ScopeChips scope={scope} onLevel={chooseAccount} short={browse !== undefined} trailing={everything} browsing={browsing} />
      );
  }

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.screen}>
        <ScreenHeader
          title={engineName(engineKey, t)}
          caption={caption}
          fallbackHref="/orvantance"
          action={helpTopic ? <HelpButton topic={helpTopic} /> : undefined}
        />
        {chips}
        {browsing && browse ? (
          <div className={styles.body}>{browse(scope)}</div>
        ) : (
          <EngineBody key={scopeKey(scope)} scope={scope} engineKey={engineKey} setup={setup} restore={restore}>
            {children}
          </EngineBody>
        )}
      </div>
    </GroundScreen>
  );
}

interface EngineBodyProps {
  scope: OrvantanceScope;
  engineKey: string;
  children: (context: EngineContext) => ReactNode;
  setup?: (context: EngineContext) => ReactNode;
  restore: boolean;
}

function EngineBody({ scope, engineKey, children, setup, restore }: EngineBodyProps) {
  const { t } = useTranslation();
  const hook = useOrvantanceSettings(scope, { restore });
  const { settings, loadError } = hook;

  if (settings === null) return <SettingsPending loadError={loadError} sessionMissing={hook.sessionMissing} />;

  const engine = settings.engines.find((e) => e.key === engineKey);
  const shown = entryBody(engine);
  const comingSoon = (
    <OPText variant="body" tone="secondary">
      {t('app.orvantance.comingSoon')}
    </OPText>
  );
  if (engine === undefined) return comingSoon;

  const textKey = inheritKey(scope.scopeKind);
  const context: EngineContext = {
    scope,
    engine,
    settings,
    saveEngine: (saveKey: string, fields: EngineFields) => hook.save(saveKey, engineFieldsChange(engine, fields)),
    busy: hook.busy,
    isBusy: hook.isBusy,
    errorText: hook.errorText,
    inheritLabel: textKey === null ? null : t(textKey),
  };
  return (
    <div className={styles.body}>
      {shown === 'notImplemented' ? comingSoon : null}
      {shown === 'setup' && setup ? setup(context) : children(context)}
    </div>
  );
}
