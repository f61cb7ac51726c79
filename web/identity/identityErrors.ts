import { ApiError } from '../api/request.ts';

/**
 * The identity tab's failure text: the server's words, else the error's own message, with
 * the code in parentheses; the fallback when there is nothing to say.
 */
export function identityErrorText(error: unknown, fallback: string): string {
  if (error instanceof ApiError) {
    const text = error.serverMessage || error.message;
    return error.code ? `${text} (${error.code})` : text;
  }
  return error instanceof Error && error.message ? error.message : fallback;
}
