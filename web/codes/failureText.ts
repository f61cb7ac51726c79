// Texts of the backend's failure codes for a redeemed code or link, under
// `app.barcodes.failed.` in lower camel case (`connection_self` reads `failed.connectionSelf`).

type Translate = (key: string) => string;

const FAILURE_KEY_PREFIX = 'app.barcodes.failed.';
const BACKEND_CODE = /^[a-z][a-z0-9]*(?:_[a-z0-9]+)*$/;

/** Lower camel case of a backend's snake-case name: `unknown_key` gives `unknownKey`. */
export function camelKey(code: string): string {
  return code.replace(/_([a-z0-9])/g, (_m, c: string) => c.toUpperCase());
}

/**
 * The key of a failure code's text; `other` for no code. Codes of any other shape have no
 * text of their own (a code from the backend is never a path into the tables).
 */
export function failureKey(code: string | null): string | null {
  if (code === null) return `${FAILURE_KEY_PREFIX}other`;
  if (!BACKEND_CODE.test(code)) return null;
  return FAILURE_KEY_PREFIX + camelKey(code);
}

/** The code's own text, else the server's words, else the text of `lastResortKey`. */
export function failureText(code: string | null, error: string | null, t: Translate, lastResortKey: string): string {
  const key = failureKey(code);
  if (key !== null) {
    const text = t(key);
    if (text !== key) return text;
  }
  return error ?? t(lastResortKey);
}
