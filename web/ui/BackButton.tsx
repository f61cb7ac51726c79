import { BackIcon } from './icons/icons.tsx';
import { IconButton, iconButtonStyles } from './IconButton.tsx';
import { useKitLocale } from './locale.ts';
import styles from './BackButton.module.css';
import { useGoBack } from './useGoBack.ts';

export interface BackButtonProps {
  onPress?: () => void;
  fallbackHref?: string;
  label?: string;
  disabled?: boolean;
}

export function BackButton({ onPress, fallbackHref = '/', label, disabled = false }: BackButtonProps) {
  const { t, rtl } = useKitLocale();
  const back = useGoBack(fallbackHref);
  const goBack = () => (onPress ? onPress() : back());
  return (
    <IconButton
      icon={
        <span className={rtl ? `${styles.icon} ${styles.mirrored}` : styles.icon}>
          <BackIcon size={26} />
        </span>
      }
      label={label ?? t('app.connections.back')}
      onPress={goBack}
      disabled={disabled}
      className={iconButtonStyles.back}
    />
  );
}
