import { failureOf, withCode } from '../api/errorText.ts';

/**
 * The identity tab's failure text: the server's words, else the error's own message (the
 * picture upload writes one for the member), with the code in parentheses; `fallback` when
 * there is nothing to say.
 */
export function identityFailureText(error: unknown, fallback: string): string {
  return withCode(failureOf(error, { unsaid: 'message', ownMessage: true, fallback }));
}
