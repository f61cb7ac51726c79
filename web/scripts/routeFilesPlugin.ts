import type { Plugin } from 'vite';
import { routeFileKind } from '../routing/routeFiles.ts';
import { listAppFiles } from './routePages.ts';

export const ROUTE_FILES_MODULE = 'virtual:route-files';
const RESOLVED = `\0${ROUTE_FILES_MODULE}`;

/**
 * Serves `virtual:route-files`: the route files under appDir (relative to it, `/`-separated),
 * so the first bundle knows every address without carrying every route module's loader. A
 * route file added or removed under a running dev server reloads the page with the new list.
 */
export function routeFilesPlugin(appDir: string): Plugin {
  return {
    name: 'op-route-files',
    resolveId(id) {
      return id === ROUTE_FILES_MODULE ? RESOLVED : null;
    },
    configureServer(server) {
      const changed = (file: string) => {
        const listed = server.moduleGraph.getModuleById(RESOLVED);
        if (!file.startsWith(appDir) || !listed) return;
        server.moduleGraph.invalidateModule(listed);
        server.ws.send({ type: 'full-reload' });
      };
      server.watcher.on('add', changed);
      server.watcher.on('unlink', changed);
    },
    load(id) {
      if (id !== RESOLVED) return null;
      return `export default ${JSON.stringify(listAppFiles(appDir).filter((file) => routeFileKind(file) !== null))};`;
    },
  };
}
