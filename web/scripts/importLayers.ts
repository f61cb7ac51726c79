import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import ts from 'typescript';

// The web client's layers, from the bottom. A file may import its own layer and the
// layers its row names; anything else points up and means a piece sits in the wrong
// room (move it down, or hand the lower layer a callback that the higher one installs).
//
//   base    platform, i18n, organism, assets nothing of ours above
//   api     api                              base
//   kit     ui                               base
//   state   state                            api, base
//   areas   talk, circles, codes, ...        state, kit, api, base, and other areas (below)
//   routes  app, routing, main.tsx           every layer in the rows above
//   tools   scripts, gallery, vite.config.ts all of the client, which never imports them
//
// Areas may use each other where one really builds on the other (proximity reads codes,
// meet shows presence), but never both ways round: the areas' folder graph has no cycle.
// Within a folder anything goes. Style sheets count as the scripts do: a class composed from
// another folder's sheet is an arrow to that folder.
//
// The build settings (`api/config.ts`, `api/buildInfo.ts`) are constants fixed at build
// time that import nothing but each other, so they count as base: the kit may read the
// backend's origin without reaching into the data layer. So do the path-segment helper
// (`api/paths.ts`) and the one error type it throws (`api/apiError.ts`): plain functions
// that import nothing else, and the kit builds its own addresses with them too.
//
// Test files (`*.test.ts(x)`) and the test helpers under `test/` are not checked: they
// mount a piece among real providers from any layer, and nothing ships them.

export type Layer = 'base' | 'api' | 'kit' | 'state' | 'area' | 'routes' | 'tools';

const FOLDER_LAYERS: Readonly<Record<string, Layer>> = {
  platform: 'base',
  i18n: 'base',
  organism: 'base',
  assets: 'base',
  api: 'api',
  ui: 'kit',
  state: 'state',
  account: 'area',
  circles: 'area',
  codes: 'area',
  connections: 'area',
  forms: 'area',
  help: 'area',
  identity: 'area',
  links: 'area',
  meet: 'area',
  moderation: 'area',
  notifications: 'area',
  orvantance: 'area',
  presence: 'area',
  proximity: 'area',
  recovery: 'area',
  tabs: 'area',
  talk: 'area',
  terms: 'area',
  app: 'routes',
  routing: 'routes',
  'main.tsx': 'routes',
  scripts: 'tools',
  gallery: 'tools',
  'vite.config.ts': 'tools',
  'env.d.ts': 'tools',
};

const FILE_LAYERS: Readonly<Record<string, Layer>> = {
  'api/config.ts': 'base',
  'api/buildInfo.ts': 'base',
  'api/paths.ts': 'base',
  'api/apiError.ts': 'base',
};

const MAY_IMPORT: Readonly<Record<Layer, readonly Layer[]>> = {
  base: ['base'],
  api: ['api', 'base'],
  kit: ['kit', 'base'],
  state: ['state', 'api', 'base'],
  area: ['area', 'state', 'kit', 'api', 'base'],
  routes: ['routes', 'area', 'state', 'kit', 'api', 'base'],
  tools: ['tools', 'routes', 'area', 'state', 'kit', 'api', 'base'],
};

/** An import of one file of web/ by another, both as paths relative to web/ with `/`. */
export interface Arrow {
  from: string;
  to: string;
}

/** The top folder (or root file) of a path relative to web/. */
export function folderOf(path: string): string {
  return path.split('/')[0] ?? path;
}

/** The layer of a path relative to web/, or null for a folder that no layer holds yet. */
export function layerOf(path: string): Layer | null {
  return FILE_LAYERS[path] ?? FOLDER_LAYERS[folderOf(path)] ?? null;
}

export function isChecked(path: string): boolean {
  return !/\.test\.tsx?$/.test(path) && folderOf(path) !== 'test' && folderOf(path) !== 'node_modules';
}

// `import.meta.glob` patterns load files as surely as `import()` does; each pattern's
// fixed part (up to its first wildcard) names where they come from.
const GLOB = /import\.meta\.glob(?:<[^>]*>)?\(\s*(\[[^\]]*\]|'[^']*'|"[^"]*")/g;

/** The relative specifiers a source file imports: static, type-only, re-exports, `import()` and globs. */
export function importsOf(source: string): string[] {
  const found = ts.preProcessFile(source, true, true).importedFiles.map((file) => file.fileName);
  for (const match of source.matchAll(GLOB)) {
    for (const [, pattern = ''] of (match[1] ?? '').matchAll(/['"]([^'"]+)['"]/g)) {
      if (!pattern.startsWith('!')) found.push(pattern.split('*')[0] ?? pattern);
    }
  }
  return found.filter((specifier) => specifier.startsWith('.'));
}

// A style sheet loads another through `composes: ... from '...'` and `@import`; the class
// names it takes from there tie it to that room as an import does.
const STYLE_IMPORT = /(?:\bcomposes\s*:[^;{}]*?\bfrom|@import(?:\s+url\()?)\s*(['"])([^'"]+)\1/g;

/** The relative specifiers a style sheet imports: `composes ... from` and `@import`. */
export function styleImportsOf(source: string): string[] {
  const uncommented = source.replace(/\/\*[\s\S]*?\*\//g, '');
  return [...uncommented.matchAll(STYLE_IMPORT)].map((match) => match[2] ?? '').filter((specifier) => specifier.startsWith('.'));
}

/** The arrows between files of the tree under `webDir`, from the files that are checked: scripts and style sheets. */
export function readArrows(webDir: string): Arrow[] {
  const arrows: Arrow[] = [];
  const walk = (dir: string) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) {
        if (entry.name !== 'node_modules') walk(path);
        continue;
      }
      const from = relative(webDir, path).split(sep).join('/');
      const style = entry.name.endsWith('.css');
      if ((!style && !/\.tsx?$/.test(entry.name)) || !isChecked(from)) continue;
      const source = readFileSync(path, 'utf8');
      for (const specifier of style ? styleImportsOf(source) : importsOf(source)) {
        const to = relative(webDir, resolve(dirname(path), specifier)).split(sep).join('/');
        arrows.push({ from, to });
      }
    }
  };
  walk(webDir);
  return arrows;
}

/** What is wrong with a set of arrows, one line each: upward arrows, unplaced folders, cycles of areas. */
export function layerFaults(arrows: readonly Arrow[]): string[] {
  const faults = new Set<string>();
  const areaEdges = new Map<string, Map<string, Arrow>>();
  for (const arrow of arrows) {
    const from = layerOf(arrow.from);
    const to = layerOf(arrow.to);
    if (from === null) faults.add(`${folderOf(arrow.from)}: a folder of no layer`);
    if (to === null) faults.add(`${folderOf(arrow.to)}: a folder of no layer`);
    if (from === null || to === null) continue;
    if (!MAY_IMPORT[from].includes(to)) faults.add(`${arrow.from} -> ${arrow.to}: ${from} imports ${to}`);
    const [a, b] = [folderOf(arrow.from), folderOf(arrow.to)];
    if (from === 'area' && to === 'area' && a !== b) {
      const out = areaEdges.get(a) ?? new Map<string, Arrow>();
      if (!out.has(b)) out.set(b, arrow);
      areaEdges.set(a, out);
    }
  }
  for (const cycle of areaCycles(areaEdges)) faults.add(`areas in a cycle: ${cycle}`);
  return [...faults].sort();
}

// Each strongly connected group of areas, told by one arrow per folder pair inside it.
function areaCycles(edges: ReadonlyMap<string, ReadonlyMap<string, Arrow>>): string[] {
  const reach = (start: string): Set<string> => {
    const seen = new Set<string>();
    const todo = [start];
    while (todo.length > 0) {
      for (const next of edges.get(todo.pop()!)?.keys() ?? []) {
        if (!seen.has(next)) {
          seen.add(next);
          todo.push(next);
        }
      }
    }
    return seen;
  };
  const reached = new Map([...edges.keys()].map((area) => [area, reach(area)]));
  const groups = new Set<string>();
  for (const [area, from] of reached) {
    if (!from.has(area)) continue;
    const group = [...from].filter((other) => reached.get(other)?.has(area)).sort();
    const told = group.flatMap((a) =>
      [...(edges.get(a) ?? [])].filter(([b]) => group.includes(b)).map(([, arrow]) => `${arrow.from} -> ${arrow.to}`),
    );
    groups.add(`${group.join(', ')} (${told.sort().join('; ')})`);
  }
  return [...groups];
}
