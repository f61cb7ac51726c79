import type { FailureRetry } from './FailureText.tsx';
import { OPLink } from './OPLink.tsx';
import { OPText } from './OPText.tsx';
import { useKitLocale } from './locale.ts';
import styles from './OfflineBanner.module.css';

export interface OfflineBannerProps {
  visible: boolean;
  editingDisabled?: boolean;
  /** A way to ask again now, below the notice (a link in the notice's size). */
  retry?: Omit<FailureRetry, 'as'>;
}

export function OfflineBanner({ visible, editingDisabled = false, retry }: OfflineBannerProps) {
  const { t } = useKitLocale();
  if (!visible) return null;
  const text = editingDisabled ? `${t('app.offline.notice')} ${t('app.offline.noEditing')}` : t('app.offline.notice');
  return (
    <div className={styles.banner}>
      <OPText variant="caption" className={styles.text} role="alert">
        {text}
      </OPText>
      {retry ? <OPLink label={retry.label} onPress={retry.onPress} variant="caption" loading={retry.busy ?? false} /> : null}
    </div>
  );
}

/** The notice of the offline demonstration build; this client is never built as one. */
export function OfflineNotice() {
  return null;
}
