import { OPText } from './OPText.tsx';
import { useInactiveControl } from './inactiveControl.ts';
import styles from './SwitchRow.module.css';

export interface SwitchRowProps {
  label: string;
  /** A caption under the label. */
  hint?: string | null;
  on: boolean;
  disabled?: boolean;
  onChange: (on: boolean) => void;
}

/** A bold label, an optional caption and a switch: a press asks for the other state, and the switch shows what it is told. */
export function SwitchRow({ label, hint, on, disabled = false, onChange }: SwitchRowProps) {
  const inactiveProps = useInactiveControl(disabled);
  return (
    <div className={styles.row}>
      <span className={styles.texts}>
        <OPText variant="bodyStrong">{label}</OPText>
        {hint ? (
          <OPText variant="caption" tone="secondary">
            {hint}
          </OPText>
        ) : null}
      </span>
      <button
        type="button"
        role="switch"
        aria-checked={on}
        aria-label={label}
        {...inactiveProps}
        className={[styles.track, on ? styles.on : '', disabled ? styles.inactive : ''].filter(Boolean).join(' ')}
        onClick={disabled ? undefined : () => onChange(!on)}
      >
        <span aria-hidden="true" className={styles.knob} />
      </button>
    </div>
  );
}
