import type { ReactNode } from 'react';
import { OPText } from '../ui/index.ts';
import styles from './Orvantance.module.css';

export interface ChipProps {
  label: string;
  selected: boolean;
  onPress: () => void;
  disabled?: boolean;
  picture?: ReactNode;
  /** The picture alone, with the label only for assistive technology. */
  pictureOnly?: boolean;
}

/** A round chip of the matching screens: chosen or not, with an optional picture. */
export function Chip({ label, selected, onPress, disabled = false, picture, pictureOnly = false }: ChipProps) {
  const classes = [styles.chip, selected ? styles.selected : '', picture ? (pictureOnly ? styles.pictureOnly : styles.withPicture) : ''];
  return (
    <button
      type="button"
      className={classes.filter(Boolean).join(' ')}
      aria-pressed={selected}
      aria-label={label}
      disabled={disabled}
      onClick={onPress}
    >
      {picture}
      {pictureOnly ? null : (
        <OPText variant="caption" tone={selected ? 'primary' : 'secondary'}>
          {label}
        </OPText>
      )}
    </button>
  );
}
