// The backend origin is fixed when the client is built (env API_BASE_URL); this runs in
// the build and in the end-to-end harness, which must know the origin that was baked in.
export const DEFAULT_API_BASE_URL = 'http://127.0.0.1:8787';

/** Hosts whose traffic never leaves the machine: 127.0.0.0/8, localhost and [::1]. */
export function isLoopbackHost(hostname: string): boolean {
  // The URL parser has already written an IPv4 host in dotted decimal.
  return hostname === 'localhost' || hostname === '[::1]' || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(hostname);
}

/**
 * Every call appends its path to the setting, and the window's content rules and frame
 * allowance take the setting as written: a path, a query, a fragment or credentials would send
 * the calls elsewhere (or have the browser refuse them), and a host that the URL parser writes
 * another way ("127.1", "0x7f000001") is not the one those rules name.
 */
function refuseAllButOrigin(value: string, url: URL): void {
  const written = /^[a-z][a-z0-9+.-]*:\/\/([^/?#]*)([^]*)$/i.exec(value);
  const authority = written?.[1] ?? '';
  const host = authority.replace(/:\d*$/, '');
  if (written === null || (written[2] ?? '').replace(/\/+$/, '') !== '' || authority.includes('@') || host.toLowerCase() !== url.hostname) {
    throw new Error(`API_BASE_URL must be an origin alone (scheme, host and port, such as ${url.origin}), got ${value}`);
  }
}

/**
 * The origin the client talks to, without a trailing slash. Every call carries the member's
 * bearer token, so plain http is refused unless the backend is on this machine; a setting
 * that is refused fails the build.
 */
export function resolveApiBaseUrl(raw: string | undefined): string {
  const value = (raw ?? '').trim() || DEFAULT_API_BASE_URL;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw new Error(`API_BASE_URL must be an http(s) origin, got ${value}`);
  }
  if (url.protocol !== 'https:' && url.protocol !== 'http:') {
    throw new Error(`API_BASE_URL must be an http(s) origin, got ${value}`);
  }
  refuseAllButOrigin(value, url);
  if (url.protocol === 'http:' && !isLoopbackHost(url.hostname)) {
    throw new Error(
      `API_BASE_URL must use https:// (bearer tokens would travel unencrypted); plain http:// is allowed only for 127.0.0.0/8, localhost and [::1], got ${value}`,
    );
  }
  return value.replace(/\/+$/, '');
}

/**
 * The origin of a test backend (test-backend/, `make run`): plain http on this machine. Any
 * other origin is a deployment's backend.
 */
export function isTestBackendOrigin(origin: string): boolean {
  try {
    const url = new URL(origin);
    return url.protocol === 'http:' && isLoopbackHost(url.hostname);
  } catch {
    return false;
  }
}
