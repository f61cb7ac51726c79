// The shell's page origin, and local browser origins for development and end-to-end runs.
// Everything else gets no CORS headers, so a browser on any other site cannot read answers.
const SHELL_ORIGIN = 'app://localhost';
const LOCAL_ORIGIN = /^http:\/\/(?:127\.0\.0\.1|localhost)(?::(\d{1,5}))?$/;

export const ALLOWED_METHODS = 'GET, POST, PUT, PATCH, DELETE, OPTIONS';
export const ALLOWED_HEADERS = 'Content-Type, Authorization, Accept, Accept-Language, X-Requested-With';
const MAX_AGE_SECONDS = '600';

export function isAllowedOrigin(origin: string | undefined): origin is string {
  if (origin === undefined) return false;
  if (origin === SHELL_ORIGIN) return true;
  const match = LOCAL_ORIGIN.exec(origin);
  if (!match) return false;
  const port = match[1];
  return port === undefined || (Number(port) >= 1 && Number(port) <= 65535);
}

/** Headers for an ordinary answer; `Vary` always, since the answer depends on Origin. */
export function corsHeaders(origin: string | undefined): Record<string, string> {
  if (!isAllowedOrigin(origin)) return { Vary: 'Origin' };
  // Documents are saved under the file name their answer gives.
  return { 'Access-Control-Allow-Origin': origin, 'Access-Control-Expose-Headers': 'Content-Disposition', Vary: 'Origin' };
}

export function preflightHeaders(origin: string | undefined): Record<string, string> {
  if (!isAllowedOrigin(origin)) return { Vary: 'Origin' };
  return {
    ...corsHeaders(origin),
    'Access-Control-Allow-Methods': ALLOWED_METHODS,
    'Access-Control-Allow-Headers': ALLOWED_HEADERS,
    'Access-Control-Max-Age': MAX_AGE_SECONDS,
  };
}
