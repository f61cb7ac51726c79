import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { routePages } from './routePages.ts';
import { withoutBlankView } from './pageShell.ts';

// The shell serves stored files by exact path (then `.html`, then `/index.html`), so a
// route like `/join` must exist as `join.html`; every route page is the same shell page
// and the client routes on the URL it finds.
const SHELL_ONLY_PAGES = ['+not-found.html', '_sitemap.html'];

export function routePagesPlugin(appDir: string): Plugin {
  return {
    name: 'op-route-pages',
    apply: 'build',
    writeBundle(options, bundle) {
      const outDir = options.dir;
      const shell = bundle['index.html'];
      if (!outDir || shell?.type !== 'asset') throw new Error('build produced no index.html');
      const page = String(shell.source);
      const write = (file: string, text: string) => {
        const target = join(outDir, file);
        mkdirSync(dirname(target), { recursive: true });
        writeFileSync(target, text);
      };
      for (const file of routePages(appDir)) {
        if (file !== 'index.html') write(file, page);
      }
      for (const file of SHELL_ONLY_PAGES) write(file, withoutBlankView(page));
    },
  };
}
