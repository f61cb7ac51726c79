import { anyText, key, shape } from '../api/answer.ts';
import { isApiError } from '../api/apiError.ts';
import { storeErrorText } from '../api/errorText.ts';
import { ConnectTimeoutError, ServiceUnreachableError } from './sdk/connectTimeout.ts';

/** The record the chat library writes into an error's message: its own words. */
export const readLibraryFailure = shape({ message: key(anyText) });

/**
 * The detail of a talk failure (the connection, a chat channel, a call), shown in the store
 * form under the screen's own text, or null. A backend failure's message is a diagnostic, never shown: it is
 * kept in the store form. Our own time-out and an unreachable service say no more than the screen's text does. The
 * chat library sends a JSON record whose `message` holds its own words.
 */
export function failureDetail(error: unknown): string | null {
  if (isApiError(error)) return storeErrorText(error);
  if (error instanceof ConnectTimeoutError || error instanceof ServiceUnreachableError) return null;
  const text = error instanceof Error ? error.message : String(error);
  try {
    const parsed = readLibraryFailure(JSON.parse(text));
    if (parsed !== null) return parsed.message;
  } catch {
    // Not JSON: the text stands as it is.
  }
  return text.trim() === '' ? null : text;
}
