import { Colors, OPText, Radius, Spacing, useInactiveControl } from '../ui/index.ts';

export interface ToggleRowProps {
  label: string;
  caption: string;
  value: boolean;
  disabled: boolean;
  onChange: (value: boolean) => void;
}

const TRACK = { width: 46, height: 28 };
const KNOB = 22;

/** A bold label, a caption and a switch that shows `value`. */
export function ToggleRow({ label, caption, value, disabled, onChange }: ToggleRowProps) {
  const inactiveProps = useInactiveControl(disabled);
  return (
    <div style={{ display: 'flex', flexDirection: 'row', alignItems: 'center', gap: Spacing.three }}>
      <div style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: Spacing.one }}>
        <OPText variant="bodyStrong">{label}</OPText>
        <OPText variant="caption" tone="secondary">
          {caption}
        </OPText>
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={value}
        aria-label={label}
        {...inactiveProps}
        onClick={disabled ? undefined : () => onChange(!value)}
        style={{
          ...TRACK,
          flex: 'none',
          position: 'relative',
          border: 'none',
          padding: 0,
          borderRadius: Radius.pill,
          backgroundColor: value ? Colors.primary : Colors.line,
          opacity: disabled ? 0.5 : 1,
          cursor: disabled ? 'default' : 'pointer',
        }}
      >
        <span
          aria-hidden="true"
          style={{
            position: 'absolute',
            top: (TRACK.height - KNOB) / 2,
            insetInlineStart: value ? TRACK.width - KNOB - 3 : 3,
            width: KNOB,
            height: KNOB,
            borderRadius: Radius.pill,
            backgroundColor: Colors.text,
            transition: 'inset-inline-start 120ms ease-out',
          }}
        />
      </button>
    </div>
  );
}
