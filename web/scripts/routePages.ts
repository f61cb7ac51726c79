import { readdirSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { routePageFor } from '../routing/routeFiles.ts';

export { routePageFor };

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
