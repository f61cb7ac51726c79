import type { CSSProperties, ReactNode } from 'react';
import { useInactiveControl } from './inactiveControl.ts';
import { usePressed } from './usePressed.ts';
import styles from './IconButton.module.css';

export interface IconButtonProps {
  icon: ReactNode;
  /** The accessible name: an icon alone says nothing to a screen reader. */
  label: string;
  onPress?: () => void;
  disabled?: boolean;
  active?: boolean;
  style?: CSSProperties;
  className?: string;
}

export function IconButton({ icon, label, onPress, disabled = false, active = false, style, className }: IconButtonProps) {
  const [pressed, pressHandlers] = usePressed(!disabled);
  const inactiveProps = useInactiveControl(disabled);
  const classes = [
    styles.iconButton,
    active || pressed ? styles.highlighted : '',
    disabled ? styles.disabled : '',
    className ?? '',
  ].filter(Boolean);
  return (
    <button
      type="button"
      className={classes.join(' ')}
      style={style}
      aria-label={label}
      {...inactiveProps}
      aria-pressed={active}
      onClick={disabled ? undefined : onPress}
      {...pressHandlers}
    >
      {icon}
    </button>
  );
}

export const iconButtonStyles = styles;
