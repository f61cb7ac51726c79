import { Colors, OPText, Spinner } from '../ui/index.ts';
import styles from './Orvantance.module.css';

/** What stands in for a scope's settings until they are loaded: the load error, or an activity indicator. */
export function SettingsPending({ loadError }: { loadError: string | null }) {
  if (loadError !== null) {
    return (
      <OPText variant="body" tone="secondary" role="alert">
        {loadError}
      </OPText>
    );
  }
  return (
    <div className={styles.loading}>
      <Spinner color={Colors.textSecondary} />
    </div>
  );
}
