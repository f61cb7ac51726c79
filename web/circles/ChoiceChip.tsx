import { OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

export interface ChoiceChipProps {
  label: string;
  selected: boolean;
  disabled?: boolean;
  onPress(): void;
}

/** One choice of a row of single-choice chips on the circle screens; the chosen one is filled. */
export function ChoiceChip({ label, selected, disabled = false, onPress }: ChoiceChipProps) {
  return (
    <button type="button" role="radio" aria-checked={selected} disabled={disabled} className={`${styles.chip} ${selected ? styles.chipOn : ''}`} onClick={onPress}>
      <OPText variant="caption" tone={selected ? 'onAccent' : 'secondary'}>
        {label}
      </OPText>
    </button>
  );
}
