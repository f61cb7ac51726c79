import { t as translateInForce } from '../i18n/index.ts';
import { ApiError } from './apiError.ts';

/** Looks a text up by its dotted key; defaults to the localisation's `t` in the locale in force. */
export type Translate = (key: string) => string;

const GENERIC_KEY = 'errors.generic';

function apiErrorText(error: ApiError, t: Translate): string {
  return error.serverMessage ? error.serverMessage : t(error.translationKey);
}

/** Screen form: the server's message or the translated key, then the code in parentheses. */
export function errorText(error: unknown, t: Translate = translateInForce): string {
  if (!(error instanceof ApiError)) return t(GENERIC_KEY);
  const text = apiErrorText(error, t);
  return error.code ? `${text} (${error.code})` : text;
}

/** Short form: the screen form without the code. */
export function shortErrorText(error: unknown, t: Translate = translateInForce): string {
  return error instanceof ApiError ? apiErrorText(error, t) : t(GENERIC_KEY);
}

/**
 * Screen form for actions that can fail before any request is made (a picture that cannot
 * be read, a store's own precondition): such an error's own message is the text.
 */
export function actionErrorText(error: unknown, t: Translate = translateInForce, withCode = true): string {
  if (error instanceof ApiError) return withCode ? errorText(error, t) : shortErrorText(error, t);
  return error instanceof Error && error.message ? error.message : t(GENERIC_KEY);
}

/** Store form: what a state provider keeps, the server's message or the untranslated key. */
export function storeErrorText(error: unknown): string {
  if (!(error instanceof ApiError)) return GENERIC_KEY;
  return error.serverMessage ? error.serverMessage : error.translationKey;
}

/** Shows a text kept in the store form: keys are translated, anything else stands as it is. */
export function storedErrorText(text: string, t: Translate = translateInForce): string {
  return text.startsWith('errors.') ? t(text) : text;
}
