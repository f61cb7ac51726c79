// The desktop shell's lookup of a request path in its asset table, reproduced so that the
// browser sees the same page for every route path as the shell's web view does.

/** Percent-decodes like the shell: invalid UTF-8 turns into replacement characters. */
export function percentDecode(path: string): string {
  const bytes: number[] = [];
  for (let i = 0; i < path.length; i += 1) {
    const hex = path.slice(i + 1, i + 3);
    if (path[i] === '%' && /^[0-9a-fA-F]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      i += 2;
    } else {
      bytes.push(...new TextEncoder().encode(path[i]));
    }
  }
  return new TextDecoder('utf-8', { fatal: false }).decode(new Uint8Array(bytes));
}

/** Key of the stored file that answers requestPath, or null when not even index.html exists. */
export function resolveStoredKey(requestPath: string, has: (key: string) => boolean): string | null {
  let path = requestPath.endsWith('/') ? requestPath.slice(0, -1) : requestPath;
  path = percentDecode(path);
  const key = path === '' ? '/index.html' : `/${path.replace(/^\//, '')}`;
  const candidates = [key, `${key}.html`, `${key}/index.html`, '/index.html'];
  return candidates.find(has) ?? null;
}
