/**
 * The route address of a page opened by its file name rather than by its route: the
 * desktop shell opens its start page as `/index.html`, and a folder's `index.html` stands
 * for the folder itself. Null when the address names no such file (the usual case).
 */
export function routeOfPageFile(pathname: string): string | null {
  const match = /^(.*)\/index\.html$/i.exec(pathname);
  if (!match) return null;
  return match[1] || '/';
}
