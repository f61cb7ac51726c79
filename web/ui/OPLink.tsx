import type { CSSProperties } from 'react';
import { OPText } from './OPText.tsx';
import { Spinner } from './Spinner.tsx';
import { Colors, type TypeVariant } from './theme/tokens.ts';
import { usePressed } from './usePressed.ts';
import styles from './OPLink.module.css';

export interface OPLinkProps {
  label: string;
  onPress?: () => void;
  disabled?: boolean;
  loading?: boolean;
  variant?: TypeVariant;
  style?: CSSProperties;
  accessibilityHint?: string;
}

export function OPLink({ label, onPress, disabled = false, loading = false, variant = 'caption', style, accessibilityHint }: OPLinkProps) {
  const inactive = disabled || loading;
  const [pressed, pressHandlers] = usePressed(!inactive);
  const classes = [styles.link, inactive ? styles.inactive : pressed ? styles.pressed : ''].filter(Boolean);
  return (
    <button
      type="button"
      role="link"
      className={classes.join(' ')}
      style={style}
      aria-disabled={inactive}
      aria-busy={loading}
      aria-label={label}
      title={accessibilityHint}
      onClick={inactive ? undefined : onPress}
      {...pressHandlers}
    >
      {loading ? (
        <Spinner color={Colors.link} />
      ) : (
        <OPText variant={variant} tone="link" numberOfLines={1}>
          {label}
        </OPText>
      )}
    </button>
  );
}
