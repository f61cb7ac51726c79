import { ONE_TIME_CODE_ENTRY, OPField, type OPFieldProps } from '../ui/index.ts';

export interface OneTimeCodeFormProps extends Pick<OPFieldProps, 'inputRef' | 'autoFocus'> {
  label: string;
  value: string;
  onChangeText(code: string): void;
  maxLength: number;
  /** The keyboard's go key; the screen decides whether the code may be sent now. */
  onSubmit(): void;
}

/** One field for a code from a text message or an authenticator, sent with the go key. */
export function OneTimeCodeForm({ onSubmit, ...field }: OneTimeCodeFormProps) {
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <OPField {...field} {...ONE_TIME_CODE_ENTRY} enterKeyHint="go" inline />
    </form>
  );
}
