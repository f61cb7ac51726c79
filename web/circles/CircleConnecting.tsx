import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { ChoiceRow } from '../ui/ChoiceRow.tsx';
import { OPText } from '../ui/index.ts';
import { connectingOn } from './sharingRules.ts';
import styles from './Circles.module.css';

/** Whether other members of the circle may send the member connection requests. */
export function CircleConnecting({ circle, onRefused }: { circle: Circle; onRefused?: () => void }) {
  const { t } = useTranslation();
  const { setSharing } = useCircles();
  const actions = useKeyedActions({ onFailed: (error) => classifySendFailure(error) === 'refused' && onRefused?.() });
  if (circle.connectingAvailable === undefined) return null;
  if (!circle.connectingAvailable) {
    return (
      <OPText variant="caption" tone="secondary">
        {t('app.sharing.connecting.unavailable')}
      </OPText>
    );
  }
  return (
    <section className={styles.section}>
      <ChoiceRow
        title={t('app.sharing.connecting.allow')}
        options={[
          { key: 'off', label: t('app.sharing.you.off') },
          { key: 'on', label: t('app.sharing.you.on') },
        ]}
        selected={connectingOn(circle) ? 'on' : 'off'}
        busy={actions.isBusy('connecting')}
        error={actions.errorOf('connecting')}
        onSelect={(key) => void actions.run('connecting', () => setSharing(circle.id, { allowConnecting: key === 'on' }))}
      />
    </section>
  );
}
