import { useTranslation } from '../i18n/index.ts';
import { Colors, FailureText, Spinner } from '../ui/index.ts';

/** Until a circle is there: a spinner, or the failed load with a way to try again. */
export function CircleLoading({ error, onRetry }: { error: string | null; onRetry(): void }) {
  const { t } = useTranslation();
  if (!error) return <Spinner color={Colors.text} />;
  return <FailureText text={error} variant="body" retry={{ label: t('app.circles.detail.retry'), onPress: onRetry }} />;
}
