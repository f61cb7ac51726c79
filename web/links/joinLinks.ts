// Invitation links: any address in which a `join` segment is followed by a token segment,
// such as orvantancepellit://join/<token> from the desktop shell or /join/<token> on the web.

const JOIN_TOKEN = /^[A-Za-z0-9_-]{20,64}$/;
// Relative addresses (a bare path) resolve against a neutral origin; its host is no segment that matters.
const BASE = 'http://localhost/';

export function isJoinToken(value: unknown): value is string {
  return typeof value === 'string' && JOIN_TOKEN.test(value);
}

function parseAddress(address: string | null | undefined): URL | null {
  if (typeof address !== 'string' || address === '') return null;
  try {
    return new URL(address, BASE);
  } catch {
    return null;
  }
}

/** The join token of an address, or null. The host counts as a segment: orvantancepellit://join/<token>. */
export function parseJoinToken(address: string | null | undefined): string | null {
  const url = parseAddress(address);
  if (!url) return null;
  const segments = [url.hostname, ...url.pathname.split('/')].filter((segment) => segment !== '');
  const at = segments.indexOf('join');
  if (at === -1) return null;
  const candidate = segments[at + 1];
  return isJoinToken(candidate) ? candidate : null;
}

/** The circle an address asks to join (`?circle=<id>`, the first one, trimmed), or null. */
export function parseJoiningCircle(address: string | null | undefined): { id: string } | null {
  const url = parseAddress(address);
  const id = url?.searchParams.get('circle')?.trim();
  return id ? { id } : null;
}
