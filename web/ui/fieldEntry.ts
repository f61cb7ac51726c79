import type { KeyboardEvent, RefObject } from 'react';

// How a text field asks the platform for its keyboard and suggestions, for the kinds of entry
// that many screens share. Spread into an `OPField`.

/** An e-mail address: e-mail keyboard and autofill, typed as it stands. */
export const EMAIL_ENTRY = {
  type: 'email',
  inputMode: 'email',
  autoComplete: 'email',
  autoCapitalize: 'none',
  autoCorrect: 'off',
  spellCheck: false,
} as const;

/** A code that came by text message or from an authenticator: number pad, one-time-code autofill. */
export const ONE_TIME_CODE_ENTRY = {
  inputMode: 'numeric',
  autoComplete: 'one-time-code',
} as const;

/**
 * The next key of a field that sends nothing itself: the focus moves on to the field given.
 * Spread as `onKeyDown` into an `OPField`; a key that confirms an input method's composition
 * is left to the input method.
 */
export function focusOnNext(next: RefObject<HTMLElement | null>) {
  return (event: KeyboardEvent<HTMLElement>): void => {
    if (event.key !== 'Enter' || event.nativeEvent.isComposing) return;
    event.preventDefault();
    next.current?.focus();
  };
}
