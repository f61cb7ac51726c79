import { useLocation, useNavigate } from 'react-router';
import { hasInAppHistory } from './history.ts';
import { BackIcon } from './icons/icons.tsx';
import { IconButton, iconButtonStyles } from './IconButton.tsx';
import { useKitLocale } from './locale.ts';

export interface BackButtonProps {
  onPress?: () => void;
  fallbackHref?: string;
  label?: string;
}

export function BackButton({ onPress, fallbackHref = '/', label }: BackButtonProps) {
  const { t } = useKitLocale();
  const navigate = useNavigate();
  const location = useLocation();
  const goBack = () => {
    if (onPress) return onPress();
    // A screen opened straight from its address (or redirected to) has nowhere to go back to inside the app.
    if (hasInAppHistory(location)) void navigate(-1);
    else void navigate(fallbackHref, { replace: true });
  };
  return (
    <IconButton
      icon={<BackIcon size={26} />}
      label={label ?? t('app.connections.back')}
      onPress={goBack}
      className={iconButtonStyles.back}
    />
  );
}
