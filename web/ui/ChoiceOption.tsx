import type { ReactNode } from 'react';
import { CheckCircleIcon } from './icons/icons.tsx';
import { OPText } from './OPText.tsx';
import { Colors } from './theme/tokens.ts';
import styles from './ChoiceRow.module.css';

export interface ChoiceOptionProps {
  label: string;
  selected: boolean;
  disabled?: boolean;
  onPress: () => void;
}

/** One option of a list where one is chosen: a round tick, filled when chosen. */
export function ChoiceOption({ label, selected, disabled = false, onPress }: ChoiceOptionProps) {
  return (
    <button type="button" role="radio" aria-checked={selected} className={styles.option} disabled={disabled} onClick={onPress}>
      <CheckCircleIcon checked={selected} size={22} />
      <OPText variant="body">{label}</OPText>
    </button>
  );
}

/** One option of a list where any may be on: a check box. */
export function CheckOption({ label, selected, disabled = false, onPress }: ChoiceOptionProps) {
  return (
    <button type="button" role="checkbox" aria-checked={selected} className={styles.option} disabled={disabled} onClick={onPress}>
      <span className={selected ? `${styles.box} ${styles.boxOn}` : styles.box} aria-hidden="true">
        {selected ? (
          <svg width="14" height="14" viewBox="0 0 24 24" fill="none" stroke={Colors.background} strokeWidth={3} strokeLinecap="round" strokeLinejoin="round">
            <polyline points="5,12.5 10,17.5 19,7" />
          </svg>
        ) : null}
      </span>
      <OPText variant="body">{label}</OPText>
    </button>
  );
}

/** A titled group of options inside an open row. */
export function OptionGroup({ title, label, multiple = false, children }: { title?: string; label: string; multiple?: boolean; children: ReactNode }) {
  return (
    <div className={styles.group} role={multiple ? 'group' : 'radiogroup'} aria-label={label}>
      {title ? (
        <OPText variant="eyebrow" tone="secondary" className={styles.eyebrow}>
          {title}
        </OPText>
      ) : null}
      {children}
    </div>
  );
}

export const choiceRowStyles = styles;
