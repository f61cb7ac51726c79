import { useTranslation } from '../i18n/index.ts';
import { Colors, FailureText, OPButton, Spinner } from '../ui/index.ts';
import styles from './Circles.module.css';

/** Until a circle is there: a spinner, or the failed load with a way to try again. */
export function CircleLoading({ error, onRetry }: { error: string | null; onRetry(): void }) {
  const { t } = useTranslation();
  if (!error) return <Spinner color={Colors.text} />;
  return (
    <div className={styles.section}>
      <FailureText text={error} variant="body" />
      <OPButton variant="secondary" label={t('app.circles.detail.retry')} onPress={onRetry} />
    </div>
  );
}
