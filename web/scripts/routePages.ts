import { readdirSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

// Route files follow the file-based router's conventions: every `.tsx` file under
// web/app is a screen, except layouts (`_layout.tsx`, and any `_`-prefixed file),
// router specials (`+html.tsx`, `+not-found.tsx`: their pages are produced separately)
// and tests. Plain `.ts` helpers may sit beside screens without becoming routes.
const ROUTE_FILE = /\.tsx$/;
const TEST_FILE = /\.test\.tsx$/;

/** Page written for a route file (path relative to web/app, `/`-separated), or null. */
export function routePageFor(routeFile: string): string | null {
  if (!ROUTE_FILE.test(routeFile) || TEST_FILE.test(routeFile)) return null;
  const segments = routeFile.split('/');
  const name = segments[segments.length - 1] ?? '';
  if (name.startsWith('_') || name.startsWith('+')) return null;
  if (segments.some((segment) => segment === '' || segment.startsWith('.'))) return null;
  return routeFile.replace(ROUTE_FILE, '.html');
}

/** Every file under appDir as a `/`-separated path relative to it, sorted for stable output. */
export function listAppFiles(appDir: string): string[] {
  const entries = readdirSync(appDir, { recursive: true, withFileTypes: true });
  return entries
    .filter((entry) => entry.isFile())
    .map((entry) => relative(appDir, join(entry.parentPath, entry.name)).split(sep).join('/'))
    .sort();
}

/** Pages to write for the route files under appDir (index.html included). */
export function routePages(appDir: string): string[] {
  return listAppFiles(appDir)
    .map(routePageFor)
    .filter((page): page is string => page !== null);
}
