import { useId, useState, type ChangeEvent, type FocusEvent, type InputHTMLAttributes, type Ref } from 'react';
import { EyeIcon } from './icons/icons.tsx';
import { textAlignFor, useKitLocale } from './locale.ts';
import { OPText } from './OPText.tsx';
import { Colors, Palette } from './theme/tokens.ts';
import styles from './OPField.module.css';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement & HTMLTextAreaElement>, 'value' | 'onFocus' | 'onBlur' | 'ref' | 'style'>;

export interface OPFieldProps extends InputProps {
  label?: string;
  error?: string | null;
  showCount?: boolean;
  maxLength?: number;
  value?: string;
  onFocus?: (event: FocusEvent<HTMLInputElement | HTMLTextAreaElement>) => void;
  onBlur?: (event: FocusEvent<HTMLInputElement | HTMLTextAreaElement>) => void;
  /** Called with the new text on every change. */
  onChangeText?: (text: string) => void;
  inputRef?: Ref<HTMLInputElement & HTMLTextAreaElement>;
  secureTextEntry?: boolean;
  inline?: boolean;
  /** Raises the input and starts its text at the top: a multi-line field for long texts. */
  minHeight?: number;
}

export type CounterTone = 'secondary' | 'accent' | 'berry';

/** The counter warms up as the text nears its limit. */
export function counterTone(length: number, max: number): CounterTone {
  if (length >= 0.98 * max) return 'berry';
  if (length >= 0.9 * max) return 'accent';
  return 'secondary';
}

const COUNTER_COLOURS: Record<CounterTone, string> = {
  secondary: Colors.textSecondary,
  accent: Colors.accent,
  berry: Palette.berry,
};

// These two stay English in every locale.
const SHOW_PASSWORD = 'Show password';
const HIDE_PASSWORD = 'Hide password';

export function OPField({
  label,
  error,
  showCount = false,
  maxLength,
  value,
  onFocus,
  onBlur,
  onChange,
  onChangeText,
  inputRef,
  secureTextEntry = false,
  inline = false,
  minHeight,
  className,
  id,
  type = 'text',
  ...inputProps
}: OPFieldProps) {
  const { rtl } = useKitLocale();
  const [revealed, setRevealed] = useState(false);
  const autoId = useId();
  const inputId = id ?? autoId;
  const errorId = `${inputId}-error`;
  const length = value?.length ?? 0;
  const counting = showCount && maxLength !== undefined;

  const classes = [styles.input, error ? styles.invalid : '', secureTextEntry ? styles.secret : '', className ?? ''].filter(Boolean);
  const common = {
    id: inputId,
    className: classes.join(' '),
    value,
    maxLength,
    'aria-invalid': error ? true : undefined,
    'aria-describedby': error ? errorId : undefined,
    style: { textAlign: textAlignFor(rtl), ...(minHeight ? { minHeight } : null) },
    onFocus,
    onBlur,
    onChange: (event: ChangeEvent<HTMLInputElement & HTMLTextAreaElement>) => {
      onChange?.(event);
      onChangeText?.(event.target.value);
    },
    ref: inputRef,
    ...inputProps,
  };

  return (
    <div className={styles.field}>
      {label ? (
        <label htmlFor={inputId} className={styles.label}>
          <OPText variant="eyebrow" tone="secondary">
            {label}
          </OPText>
        </label>
      ) : null}
      <div className={styles.box}>
        {minHeight && !secureTextEntry ? (
          <textarea {...common} />
        ) : (
          <input {...common} type={secureTextEntry ? (revealed ? 'text' : 'password') : type} />
        )}
        {secureTextEntry ? (
          <button
            type="button"
            className={styles.eye}
            aria-label={revealed ? HIDE_PASSWORD : SHOW_PASSWORD}
            aria-controls={inputId}
            onClick={() => setRevealed((shown) => !shown)}
          >
            <EyeIcon size={22} color={Colors.textSecondary} off={revealed} />
          </button>
        ) : null}
      </div>
      {inline ? null : (
        <div className={styles.footer}>
          {error ? (
            <OPText id={errorId} variant="caption" className={styles.error} role="alert">
              {error}
            </OPText>
          ) : (
            <span />
          )}
          {counting ? (
            <OPText
              variant="caption"
              className={styles.counter}
              data-tone={counterTone(length, maxLength)}
              style={{ color: COUNTER_COLOURS[counterTone(length, maxLength)] }}
            >
              {`${length}/${maxLength}`}
            </OPText>
          ) : null}
        </div>
      )}
    </div>
  );
}
