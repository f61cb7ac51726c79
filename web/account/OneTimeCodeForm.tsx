import type { Ref } from 'react';
import { ONE_TIME_CODE_ENTRY, OPField } from '../ui/index.ts';

export interface OneTimeCodeFormProps {
  label: string;
  code: string;
  onChangeCode(code: string): void;
  /** The keyboard's go key; the screen decides whether the code may be sent now. */
  onSubmit(): void;
  maxLength: number;
  inputRef?: Ref<HTMLInputElement & HTMLTextAreaElement>;
  autoFocus?: boolean;
}

/** One field for a code from a text message or an authenticator, sent with the go key. */
export function OneTimeCodeForm({ label, code, onChangeCode, onSubmit, maxLength, inputRef, autoFocus }: OneTimeCodeFormProps) {
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <OPField
        label={label}
        value={code}
        onChangeText={onChangeCode}
        inputRef={inputRef}
        maxLength={maxLength}
        {...ONE_TIME_CODE_ENTRY}
        enterKeyHint="go"
        autoFocus={autoFocus}
        inline
      />
    </form>
  );
}
