import { BackIcon } from './icons/icons.tsx';
import { IconButton, iconButtonStyles } from './IconButton.tsx';
import { useKitLocale } from './locale.ts';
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
      // Back leads to the reading start: the chevron points right in a right-to-left locale.
      icon={
        <span style={{ display: 'inline-flex', transform: rtl ? 'scaleX(-1)' : undefined }}>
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
