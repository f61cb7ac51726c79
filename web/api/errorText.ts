import { t as translateInForce } from '../i18n/index.ts';
import { ApiError } from './apiError.ts';

/** Looks a text up by its dotted key; defaults to the localisation's `t` in the locale in force. */
export type Translate = (key: string) => string;

/** A failure as the member reads it: the text, and the server's code kept apart (null without one). */
export interface Failure {
  readonly text: string;
  readonly code: string | null;
}

/** How a screen words a failure; every field has the screen form's default. */
export interface FailureReading {
  t?: Translate;
  /**
   * What a backend failure reads as when the server sent no words of its own: the translated
   * key of its kind (the default), the error's own message (the picture upload writes one
   * for the member), or the caller's own text.
   */
  unsaid?: 'key' | 'message' | ((error: ApiError) => string);
  /**
   * A failure that is no backend failure reads as its own message when it has one: actions
   * that can fail before any request (a picture that cannot be read, "Sign in again ...").
   */
  ownMessage?: boolean;
  /** The last resort; the translated `errors.generic` unless given. */
  fallback?: string;
  /** False where the server's words are never shown: a backend failure reads as `unsaid` says. */
  serverWords?: boolean;
}

const GENERIC_KEY = 'errors.generic';

// An error's message is a diagnostic unless the error was made for members to read (the
// picture upload's); a failure with a text of its own reads as that text in every locale.
function ownWords(error: ApiError, t: Translate): string {
  return error.textKey ? t(error.textKey) : error.message;
}

/** The one reading of a failure: every form below, and every screen's own wording, go through it. */
export function failureOf(error: unknown, reading: FailureReading = {}): Failure {
  const t = reading.t ?? translateInForce;
  const fallback = (): string => reading.fallback ?? t(GENERIC_KEY);
  if (error instanceof ApiError) {
    const unsaid = reading.unsaid ?? 'key';
    const text =
      (reading.serverWords === false ? '' : error.serverMessage) ||
      (unsaid === 'key' ? t(error.translationKey) : unsaid === 'message' ? ownWords(error, t) : unsaid(error)) ||
      fallback();
    return { text, code: error.code || null };
  }
  const own = reading.ownMessage && error instanceof Error ? error.message : '';
  return { text: own || fallback(), code: null };
}

/** The text with the code after it in parentheses, as screens show a failure on one line. */
export function withCode(failure: Failure): string {
  return failure.code ? `${failure.text} (${failure.code})` : failure.text;
}

/** Screen form: the server's message or the translated key, then the code in parentheses. */
export function errorText(error: unknown, t: Translate = translateInForce): string {
  return withCode(failureOf(error, { t }));
}

/** Short form: the screen form without the code. */
export function shortErrorText(error: unknown, t: Translate = translateInForce): string {
  return failureOf(error, { t }).text;
}

/**
 * Screen form for actions that can fail before any request is made (a picture that cannot
 * be read, a store's own precondition): such an error's own message is the text.
 */
export function actionErrorText(error: unknown, t: Translate = translateInForce, withTheCode = true): string {
  const failure = failureOf(error, { t, ownMessage: true });
  return withTheCode ? withCode(failure) : failure.text;
}

/** Store form: what a state provider keeps, the server's message or the untranslated key. */
export function storeErrorText(error: unknown): string {
  return failureOf(error, { t: (key) => key }).text;
}

/**
 * Key form: what a state provider keeps where the server's words are never shown (the
 * registration, a profile change): the untranslated key of the failure's kind.
 */
export function keyErrorText(error: unknown): string {
  return failureOf(error, { t: (key) => key, serverWords: false }).text;
}

/** Shows a text kept in the store form: keys are translated, anything else stands as it is. */
export function storedErrorText(text: string, t: Translate = translateInForce): string {
  return text.startsWith('errors.') ? t(text) : text;
}
