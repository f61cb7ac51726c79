import type { CSSProperties } from 'react';
import { colorVar, OPText, Radius, Spacing, useInactiveControl } from '../ui/index.ts';

export interface SwitchRowProps {
  label: string;
  hint?: string | null;
  on: boolean;
  disabled?: boolean;
  onChange: (on: boolean) => void;
}

const row: CSSProperties = { display: 'flex', alignItems: 'center', gap: Spacing.three, justifyContent: 'space-between' };
const texts: CSSProperties = { display: 'flex', flexDirection: 'column', gap: Spacing.one, minWidth: 0, flex: 1 };

/** A labelled on/off switch; a press asks for the other state and shows what it is told. */
export function SwitchRow({ label, hint, on, disabled = false, onChange }: SwitchRowProps) {
  const inactiveProps = useInactiveControl(disabled);
  const track: CSSProperties = {
    flex: '0 0 auto',
    width: 48,
    height: 28,
    borderRadius: Radius.pill,
    border: 0,
    padding: 3,
    cursor: disabled ? 'default' : 'pointer',
    opacity: disabled ? 0.5 : 1,
    backgroundColor: on ? colorVar('primary') : colorVar('fillMuted'),
    display: 'flex',
    justifyContent: on ? 'flex-end' : 'flex-start',
  };
  const knob: CSSProperties = { width: 22, height: 22, borderRadius: Radius.pill, backgroundColor: colorVar('text') };
  return (
    <div style={row}>
      <span style={texts}>
        <OPText variant="bodyStrong">{label}</OPText>
        {hint ? (
          <OPText variant="caption" tone="secondary">
            {hint}
          </OPText>
        ) : null}
      </span>
      <button type="button" role="switch" aria-checked={on} aria-label={label} {...inactiveProps} style={track} onClick={disabled ? undefined : () => onChange(!on)}>
        <span style={knob} />
      </button>
    </div>
  );
}
