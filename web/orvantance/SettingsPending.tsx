import { useTranslation } from '../i18n/index.ts';
import { Colors, FailureText, Spinner } from '../ui/index.ts';
import styles from './Orvantance.module.css';

export interface SettingsPendingProps {
  loadError: string | null;
  /** Without a token nothing will load: say so rather than wait for good. */
  sessionMissing: boolean;
}

/** What stands in for a scope's settings until they are loaded: the load error, or an activity indicator. */
export function SettingsPending({ loadError, sessionMissing }: SettingsPendingProps) {
  const { t } = useTranslation();
  const text = loadError ?? (sessionMissing ? t('app.identity.signInToChange') : null);
  if (text !== null) {
    return <FailureText text={text} variant="body" tone="secondary" />;
  }
  return (
    <div className={styles.loading}>
      <Spinner color={Colors.textSecondary} />
    </div>
  );
}
