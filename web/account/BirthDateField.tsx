import { OPField } from '../ui/index.ts';

export interface BirthDateFieldProps {
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  disabled: boolean;
}

/** The date of birth as typed text; the platform's date picker is a phone facility. */
export function BirthDateField({ label, value, onChange, placeholder, disabled }: BirthDateFieldProps) {
  return (
    <OPField
      label={label}
      value={value}
      onChangeText={onChange}
      placeholder={placeholder}
      inputMode="numeric"
      autoCorrect="off"
      spellCheck={false}
      readOnly={disabled}
      inline
    />
  );
}
