import { useState, type ReactNode } from 'react';
import { ChoiceFrame, ChoiceHead, ChoiceValue } from './ChoiceFrame.tsx';
import { ChoiceOption, OptionGroup } from './ChoiceOption.tsx';
import styles from './ChoiceRow.module.css';

export interface ChoiceRowOption {
  key: string;
  label: string;
}

export interface ChoiceRowProps {
  title: string;
  options: readonly ChoiceRowOption[];
  selected: string;
  onSelect: (key: string) => void;
  busy?: boolean;
  error?: string | null;
  /** Shown below the options while the list is open. */
  children?: ReactNode;
}

/**
 * A framed row that opens a list of options. The head shows the chosen option's label, in the
 * highlight tone unless it is the first option. Pressing the chosen option again only closes
 * the list. Not part of the kit's index: only the screens that show it load it.
 */
export function ChoiceRow({ title, options, selected, onSelect, busy = false, error, children }: ChoiceRowProps) {
  const [open, setOpen] = useState(false);
  const chosen = options.find((option) => option.key === selected);
  const choose = (key: string) => {
    setOpen(false);
    if (key !== selected) onSelect(key);
  };
  const value = <ChoiceValue busy={busy} text={chosen?.label ?? selected} tone={options[0]?.key === selected ? 'primary' : 'hero'} />;
  return (
    <ChoiceFrame head={<ChoiceHead title={title} value={value} />} open={open} onToggle={() => setOpen((v) => !v)} error={error}>
      <OptionGroup label={title}>
        {options.map((option) => (
          <ChoiceOption key={option.key} label={option.label} selected={option.key === selected} disabled={busy} onPress={() => choose(option.key)} />
        ))}
      </OptionGroup>
      {children ? <div className={styles.extra}>{children}</div> : null}
    </ChoiceFrame>
  );
}
