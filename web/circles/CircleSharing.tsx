import type { Circle, CircleSharingChange, SharingLevel } from '../api/circles.ts';
import type { LocationSharing } from '../api/connections.ts';
import { useTranslation } from '../i18n/index.ts';
import { useCircles } from './circles.tsx';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import { useIdentity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { usePresence } from '../presence/presence.tsx';
import { ChoiceRow } from '../ui/ChoiceRow.tsx';
import { OPText } from '../ui/index.ts';
import { levelKey, sharingRows } from './sharingRules.ts';
import styles from './Circles.module.css';

const LOCATIONS: readonly LocationSharing[] = ['None', 'Approximate', 'Precise'];
const LOCATION_KEYS: Record<LocationSharing, string> = {
  None: 'app.sharing.you.locationNone',
  Approximate: 'app.sharing.you.locationApproximate',
  Precise: 'app.sharing.you.locationPrecise',
};

/** The member's own choices in a circle: who sees them, their location, who may message them. */
export function CircleSharing({ circle, onRefused }: { circle: Circle; onRefused?: () => void }) {
  const { t } = useTranslation();
  const { setSharing } = useCircles();
  const { identities } = useIdentity();
  const presence = usePresence();
  const actions = useKeyedActions({ onFailed: (error) => classifySendFailure(error) === 'refused' && onRefused?.() });
  const rows = sharingRows(circle.sharing);
  const sharing = circle.sharing;
  if (!sharing || (!rows.visibility && !rows.locationAndChat)) return null;

  const save = (key: string, change: CircleSharingChange, before?: () => Promise<unknown>) =>
    void actions.run(key, async () => {
      await before?.();
      return setSharing(circle.id, change);
    });
  const busy = actions.isBusy();
  const onOff = [
    { key: 'off', label: t('app.sharing.you.off') },
    { key: 'on', label: t('app.sharing.you.on') },
  ];

  const chooseLocation = (location: LocationSharing) => {
    const shownAs = circle.myIdentity?.id ?? null;
    // Sharing a location here means little while nobody is findable: switch the shown identity on first.
    const switchOn =
      location !== 'None' && presence.enabledIdentity === null && shownAs !== null
        ? () => presence.enable(shownAs).catch(() => false)
        : undefined;
    save('location', { location }, switchOn);
  };

  return (
    <section className={styles.section}>
      <OPText variant="heading">{t('app.sharing.you.heading')}</OPText>
      {rows.visibility ? (
        <ChoiceRow
          title={t('app.sharing.you.whoSees')}
          options={sharing.choices.map((level: SharingLevel) => ({ key: level, label: t(levelKey(level)) }))}
          selected={sharing.myLevel}
          busy={actions.isBusy('visibility')}
          error={actions.errorOf('visibility')}
          onSelect={(level) => !busy && save('visibility', { visibility: level as SharingLevel })}
        />
      ) : null}
      {rows.locationAndChat ? (
        <>
          <ChoiceRow
            title={t('app.sharing.you.location')}
            options={LOCATIONS.map((location) => ({ key: location, label: t(LOCATION_KEYS[location]) }))}
            selected={sharing.location ?? ''}
            busy={actions.isBusy('location') || actions.isBusy('anyIdentity')}
            error={actions.errorOf('location') ?? actions.errorOf('anyIdentity')}
            onSelect={(location) => !busy && chooseLocation(location as LocationSharing)}
          >
            {sharing.location !== null && sharing.location !== 'None' && identities.length > 1 ? (
              <SwitchRow
                label={t('app.sharing.you.anyIdentity')}
                on={sharing.locationAnyIdentity}
                disabled={busy}
                onChange={(on) => save('anyIdentity', { locationAnyIdentity: on })}
              />
            ) : null}
          </ChoiceRow>
          <ChoiceRow
            title={t('app.sharing.you.allowChat')}
            options={onOff}
            selected={sharing.allowChat ? 'on' : 'off'}
            busy={actions.isBusy('allowChat')}
            error={actions.errorOf('allowChat')}
            onSelect={(key) => !busy && save('allowChat', { allowChat: key === 'on' })}
          />
        </>
      ) : null}
    </section>
  );
}
