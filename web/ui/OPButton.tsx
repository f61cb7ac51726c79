import { useEffect, useRef, type CSSProperties, type ReactNode } from 'react';
import { useAnimatedValue } from '../platform/animation.ts';
import { OPText } from './OPText.tsx';
import { Spinner } from './Spinner.tsx';
import { Colors, Glow } from './theme/tokens.ts';
import { useInactiveControl } from './inactiveControl.ts';
import { usePressed } from './usePressed.ts';
import styles from './OPButton.module.css';

export type ButtonVariant = 'primary' | 'secondary' | 'earth' | 'ghost';

export interface OPButtonProps {
  label: string;
  /** Drawn right after the label, on its line, in the hero tone (a count, say). */
  labelTail?: string;
  onPress?: () => void;
  variant?: ButtonVariant;
  disabled?: boolean;
  loading?: boolean;
  compact?: boolean;
  leading?: ReactNode;
  trailing?: ReactNode;
  style?: CSSProperties;
  accessibilityHint?: string;
  /** Replaces the background and glow colour of a primary button (the bond colour, say). */
  color?: string;
}

const PRESS_SCALE = 0.97;
const PRESS_SPRING = { speed: 40, bounciness: 4 };

/** The hero glow as a CSS shadow in the given colour. */
export function glowShadow(color: string): string {
  const { opacity, radius, offsetX, offsetY } = Glow.hero;
  const alpha = Math.round(opacity * 255)
    .toString(16)
    .padStart(2, '0');
  return `${offsetX}px ${offsetY}px ${radius}px ${color.slice(0, 7)}${alpha}`;
}

export function OPButton({
  label,
  labelTail,
  onPress,
  variant = 'primary',
  disabled = false,
  loading = false,
  compact = false,
  leading,
  trailing,
  style,
  accessibilityHint,
  color,
}: OPButtonProps) {
  const inactive = disabled || loading;
  const inactiveProps = useInactiveControl(disabled, loading);
  const scale = useAnimatedValue(1);
  const node = useRef<HTMLButtonElement>(null);
  const [pressed, pressHandlers] = usePressed(!inactive, (down) => {
    void scale.spring(down ? PRESS_SCALE : 1, PRESS_SPRING);
  });

  useEffect(() => {
    const off = scale.subscribe((value) => {
      if (node.current) node.current.style.transform = value === 1 ? '' : `scale(${value})`;
    });
    return () => {
      off();
      scale.stop();
    };
  }, [scale]);

  const custom: CSSProperties = {};
  if (variant === 'primary') {
    if (color) custom.background = color;
    if (!inactive) custom.boxShadow = glowShadow(color ?? Glow.hero.color);
  }
  const spinnerColor = variant === 'primary' || variant === 'earth' ? Colors.onPrimary : Colors.text;
  const hintId = accessibilityHint ? `${label}-hint`.replace(/\s+/g, '-') : undefined;
  const classes = [
    styles.button,
    styles[variant],
    compact ? styles.compact : '',
    inactive ? styles.inactive : '',
    pressed ? styles.pressed : '',
  ].filter(Boolean);

  return (
    <button
      ref={node}
      type="button"
      className={classes.join(' ')}
      style={{ ...custom, ...style }}
      {...inactiveProps}
      aria-busy={loading}
      aria-label={labelTail ? `${label}${labelTail}` : label}
      aria-describedby={hintId}
      title={accessibilityHint}
      onClick={inactive ? undefined : onPress}
      {...pressHandlers}
    >
      {loading ? (
        <Spinner color={spinnerColor} />
      ) : (
        <>
          {leading ? <span className={styles.leading}>{leading}</span> : null}
          <OPText variant="button" tone={variant === 'ghost' ? 'link' : 'primary'} numberOfLines={1}>
            {label}
            {labelTail ? (
              <OPText variant="button" tone="hero">
                {labelTail}
              </OPText>
            ) : null}
          </OPText>
          {trailing ? <span className={styles.trailing}>{trailing}</span> : null}
        </>
      )}
      {hintId ? (
        <span id={hintId} hidden>
          {accessibilityHint}
        </span>
      ) : null}
    </button>
  );
}
