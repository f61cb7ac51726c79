import { OPText } from './OPText.tsx';
import { useKitLocale } from './locale.ts';
import styles from './OfflineBanner.module.css';

export interface OfflineBannerProps {
  visible: boolean;
  editingDisabled?: boolean;
}

export function OfflineBanner({ visible, editingDisabled = false }: OfflineBannerProps) {
  const { t } = useKitLocale();
  if (!visible) return null;
  const text = editingDisabled ? `${t('app.offline.notice')} ${t('app.offline.noEditing')}` : t('app.offline.notice');
  return (
    <div role="alert" className={styles.banner}>
      <OPText variant="caption" className={styles.text}>
        {text}
      </OPText>
    </div>
  );
}

/** The notice of the offline demonstration build; this client is never built as one. */
export function OfflineNotice() {
  return null;
}
