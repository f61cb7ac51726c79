import { useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { hasInAppHistory } from './history.ts';
import { BackIcon } from './icons/icons.tsx';
import { IconButton, iconButtonStyles } from './IconButton.tsx';
import { useKitLocale } from './locale.ts';
import styles from './BackButton.module.css';

export interface BackButtonProps {
  onPress?: () => void;
  fallbackHref?: string;
  label?: string;
  disabled?: boolean;
}

export function BackButton({ onPress, fallbackHref = '/', label, disabled = false }: BackButtonProps) {
  const { t, rtl } = useKitLocale();
  const navigate = useNavigate();
  const location = useLocation();
  // The entry a press already left: a second press before the page moved on would step back
  // once more, past the screen the member meant to reach (and out of the app from the second).
  const leaving = useRef<string | null>(null);
  const goBack = () => {
    if (onPress) return onPress();
    if (leaving.current === location.key) return;
    leaving.current = location.key;
    // A screen opened straight from its address (or redirected to) has nowhere to go back to inside the app.
    if (hasInAppHistory(location)) void navigate(-1);
    else void navigate(fallbackHref, { replace: true });
  };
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
