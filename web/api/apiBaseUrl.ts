// The backend origin is fixed when the client is built (env API_BASE_URL); this runs in
// the build and in the end-to-end harness, which must know the origin that was baked in.
export const DEFAULT_API_BASE_URL = 'http://127.0.0.1:8787';

export function resolveApiBaseUrl(raw: string | undefined): string {
  const value = (raw ?? '').trim() || DEFAULT_API_BASE_URL;
  const url = new URL(value);
  if (url.protocol !== 'https:' && url.protocol !== 'http:') {
    throw new Error(`API_BASE_URL must be an http(s) origin, got ${value}`);
  }
  return value.replace(/\/+$/, '');
}
