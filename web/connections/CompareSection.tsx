import type { OrvantanceMatch } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { FailureText, OPButton, OPText } from '../ui/index.ts';
import styles from './Connections.module.css';

export interface CompareSectionProps {
  result: OrvantanceMatch | null;
  busy: boolean;
  locked: boolean;
  error: string | null;
  onCompare: () => void;
  onReveal: (id: string) => void;
}

/** Comparing the two sides: ask, wait for the other side, then see why. */
export function CompareSection({ result, busy, locked, error, onCompare, onReveal }: CompareSectionProps) {
  const { t } = useTranslation();
  return (
    <section className={styles.column} data-testid="compare">
      {result === null ? (
        <OPButton variant="secondary" label={t('app.orvantance.compare.action')} loading={busy} disabled={locked} onPress={onCompare} />
      ) : result.revealed ? (
        <OPButton variant="secondary" label={t('app.orvantance.compare.seeWhy')} onPress={() => onReveal(result.id)} />
      ) : (
        <>
          <OPText tone="secondary">{t('app.orvantance.compare.waiting')}</OPText>
          <OPButton variant="ghost" label={t('app.orvantance.compare.again')} loading={busy} disabled={locked} onPress={onCompare} />
        </>
      )}
      <FailureText text={error} testId="compare-error" tone="danger" />
      <OPText variant="caption" tone="secondary">
        {t('app.orvantance.compare.same')}
      </OPText>
    </section>
  );
}
