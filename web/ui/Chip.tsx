import type { KeyboardEvent, ReactNode } from 'react';
import { useInactiveControl } from './inactiveControl.ts';
import { useKitLocale } from './locale.ts';
import { MemberText, memberText } from './MemberText.tsx';
import { OPText } from './OPText.tsx';
import styles from './Chip.module.css';

/**
 * What a chip is to assistive technology: `toggle` is on or off by itself (`aria-pressed`),
 * `radio` is one choice of a `radiogroup` around it (`aria-checked`), `action` only acts.
 */
export type ChipKind = 'toggle' | 'radio' | 'action';

export interface ChipProps {
  /** The text shown, and the chip's accessible name. */
  label: string;
  kind?: ChipKind;
  selected?: boolean;
  onPress?: () => void;
  disabled?: boolean;
  /** What the chip started still runs: inactive as when disabled, and it keeps the focus. */
  busy?: boolean;
  /** Before the label: an avatar or an icon, hidden from assistive technology. */
  picture?: ReactNode;
  /** The picture alone, with the label only for assistive technology. */
  pictureOnly?: boolean;
  /** The label is a member's text (a name): clamped, and isolated in its own direction. */
  memberLabel?: boolean;
}

// The arrow keys of a radio group: down and up go on and back, and left and right along the
// reading direction, so right goes back in a right-to-left locale.
function radioStep(key: string, rtl: boolean): number {
  if (key === 'ArrowDown' || key === (rtl ? 'ArrowLeft' : 'ArrowRight')) return 1;
  if (key === 'ArrowUp' || key === (rtl ? 'ArrowRight' : 'ArrowLeft')) return -1;
  return 0;
}

/**
 * Moves to the next choice of the chip's radio group that can be chosen, round at the ends,
 * and chooses it, as the arrow keys do in a group of radio buttons.
 */
function chooseAlong(event: KeyboardEvent<HTMLButtonElement>, rtl: boolean) {
  const step = radioStep(event.key, rtl);
  const group = event.currentTarget.closest('[role="radiogroup"]');
  if (step === 0 || !group || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
  const here = event.currentTarget;
  const choices = Array.from(group.querySelectorAll<HTMLButtonElement>('[role="radio"]')).filter(
    (radio) => radio === here || (!radio.disabled && radio.getAttribute('aria-disabled') !== 'true'),
  );
  const next = choices[(choices.indexOf(here) + step + choices.length) % choices.length];
  event.preventDefault();
  if (!next || next === here) return;
  next.focus();
  next.click();
}

/** The kit's chip: a pill that is chosen or not, or that acts; the chosen one is filled. */
export function Chip({
  label,
  kind = 'toggle',
  selected = false,
  onPress,
  disabled = false,
  busy = false,
  picture,
  pictureOnly = false,
  memberLabel = false,
}: ChipProps) {
  const inactive = disabled || busy;
  const inactiveProps = useInactiveControl(disabled, busy);
  const { rtl } = useKitLocale();
  const chosen = kind !== 'action' && selected;
  const state = kind === 'toggle' ? { 'aria-pressed': selected } : kind === 'radio' ? { role: 'radio', 'aria-checked': selected } : {};
  const classes = [
    styles.chip,
    chosen ? styles.selected : '',
    picture ? (pictureOnly ? styles.pictureOnly : styles.withPicture) : '',
    inactive ? styles.inactive : '',
  ].filter(Boolean);
  return (
    <button
      type="button"
      className={classes.join(' ')}
      {...state}
      {...inactiveProps}
      aria-busy={busy}
      aria-label={pictureOnly ? (memberLabel ? memberText(label) : label) : undefined}
      onClick={inactive ? undefined : onPress}
      onKeyDown={kind === 'radio' ? (event) => chooseAlong(event, rtl) : undefined}
    >
      {picture ? (
        <span className={styles.picture} aria-hidden="true">
          {picture}
        </span>
      ) : null}
      {pictureOnly ? null : (
        <OPText variant="caption" tone={chosen ? 'onAccent' : kind === 'action' ? 'primary' : 'secondary'} numberOfLines={1} className={styles.label}>
          {memberLabel ? <MemberText text={label} /> : label}
        </OPText>
      )}
    </button>
  );
}
