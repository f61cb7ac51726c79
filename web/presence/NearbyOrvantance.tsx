import { useMemo } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { strangersChange } from '../orvantance/settingsRules.ts';
import { scopeParams } from '../orvantance/scope.ts';
import { useOrvantanceSettings } from '../orvantance/useOrvantanceSettings.ts';
import { FailureText, OPButton } from '../ui/index.ts';
import styles from './Presence.module.css';
import { SwitchRow } from '../ui/SwitchRow.tsx';

const STRANGERS = 'strangers';

/** Matching with strangers nearby, for the identity that is findable. */
export function NearbyOrvantance({ identityId }: { identityId: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const scope = useMemo(() => ({ scopeKind: 'Nearby' as const, scopeId: identityId }), [identityId]);
  const settings = useOrvantanceSettings(scope);
  const loaded = settings.settings !== null;
  const saveError = settings.errorText(STRANGERS);

  return (
    <section className={styles.column}>
      <SwitchRow
        label={t('app.presence.nearbyStrangers')}
        hint={t('app.presence.nearbyStrangersHint')}
        on={settings.settings?.nearbyStrangers ?? false}
        disabled={!loaded || settings.isBusy(STRANGERS)}
        onChange={(on) => void settings.save(STRANGERS, strangersChange(on))}
      />
      <FailureText text={settings.loadError} tone="secondary" />
      <FailureText text={saveError} />
      <OPButton
        variant="ghost"
        label={t('app.presence.nearbySettings')}
        onPress={() => void navigate(`/orvantance/settings?${new URLSearchParams(scopeParams(scope)).toString()}`)}
      />
    </section>
  );
}
