import { useTranslation } from '../i18n/index.ts';
import { FailureText, OPLink, OPText, openExternal, SwitchRow } from '../ui/index.ts';
import type { EngineContext } from './engineContext.ts';
import { EngineEntry } from './EngineEntry.tsx';
import { FacetRow } from './FacetRow.tsx';
import { SaveKeys } from './settingsRules.ts';
import { missingInputText } from './words.ts';
import styles from './Orvantance.module.css';

/**
 * The set-up page of an engine, when it is one the member may open: only an https address,
 * and only outside the app window. An address of any other kind (a script, a local file, an
 * app's own scheme) is not offered at all.
 */
export function safeSetupUrl(url: string | null): string | null {
  if (url === null) return null;
  try {
    return new URL(url).protocol === 'https:' ? url : null;
  } catch {
    return null;
  }
}

function ExternalSetup({ engine }: EngineContext) {
  const { t } = useTranslation();
  const url = safeSetupUrl(engine.setupUrl);
  return (
    <div className={styles.body}>
      <OPText variant="body" tone="secondary">
        {missingInputText(engine.inputs, engine.key, t)}
      </OPText>
      {url !== null ? <OPLink label={t('app.orvantance.setUp')} onPress={() => openExternal(url)} variant="body" /> : null}
    </div>
  );
}

function ShowPathRow({ engine, saveEngine, busy, errorText }: EngineContext) {
  const { t } = useTranslation();
  return (
    <div className={styles.list}>
      <SwitchRow
        label={t('app.orvantance.showPath')}
        on={engine.showPath}
        disabled={busy !== null}
        onChange={(on) => void saveEngine(SaveKeys.showPath, { showPath: on })}
      />
      <FailureText text={errorText(SaveKeys.showPath)} />
    </div>
  );
}

/** An engine the client has no screen of its own for: its facets and, where it has one, the link switch. */
export function ExternalEngineScreen({ engineKey }: { engineKey: string }) {
  return (
    <EngineEntry engineKey={engineKey} setup={(context) => <ExternalSetup {...context} />}>
      {(context) => (
        <>
          <FacetRow {...context} />
          {context.engine.hasShowPath ? <ShowPathRow {...context} /> : null}
        </>
      )}
    </EngineEntry>
  );
}
