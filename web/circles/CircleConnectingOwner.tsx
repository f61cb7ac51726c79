import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { canManage } from './circleModel.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { ChoiceRow } from '../ui/ChoiceRow.tsx';
import { OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

const SHARING_BY = [
  ['Owner', 'app.sharing.owner.sharingByOwner'],
  ['Organizers', 'app.sharing.owner.sharingByOrganizers'],
  ['Members', 'app.sharing.owner.sharingByMembers'],
] as const;

/** Whether the viewer decides who shares the circle and whether its members connect. */
export function showsConnectingOwner(circle: Pick<Circle, 'sharingBy' | 'connectingAvailable' | 'myRole' | 'ownedByIdentityId' | 'canManage'>): boolean {
  if (circle.sharingBy === undefined || circle.connectingAvailable === undefined) return false;
  return circle.myRole === 'Owner' || (!!circle.ownedByIdentityId && canManage(circle));
}

/** Who may share the circle, and whether its members may connect with each other. */
export function CircleConnectingOwner({ circle }: { circle: Circle }) {
  const { t } = useTranslation();
  const { update } = useCircles();
  const actions = useKeyedActions();
  if (!showsConnectingOwner(circle)) return null;
  const busy = actions.isBusy();
  const save = (key: string, changes: Record<string, unknown>) => {
    if (!busy) void actions.run(key, () => update(circle.id, changes));
  };
  return (
    <section className={styles.section}>
      <ChoiceRow
        title={t('app.sharing.owner.sharingBy')}
        options={SHARING_BY.map(([key, label]) => ({ key, label: t(label) }))}
        selected={circle.sharingBy ?? 'Organizers'}
        busy={actions.isBusy('sharingBy')}
        error={actions.errorOf('sharingBy')}
        onSelect={(key) => save('sharingBy', { sharingBy: key })}
      />
      {circle.connectingAvailable ? (
        <ChoiceRow
          title={t('app.sharing.owner.connecting')}
          options={[
            { key: 'off', label: t('app.sharing.you.off') },
            { key: 'on', label: t('app.sharing.you.on') },
          ]}
          selected={(circle.allowConnecting ?? true) ? 'on' : 'off'}
          busy={actions.isBusy('allowConnecting')}
          error={actions.errorOf('allowConnecting')}
          onSelect={(key) => save('allowConnecting', { allowConnecting: key === 'on' })}
        />
      ) : (
        <OPText variant="caption" tone="secondary">
          {t('app.sharing.owner.connectingPublic')}
        </OPText>
      )}
    </section>
  );
}
