// The file-based routing rule, shared by the build (which writes one page per route file)
// and the client (which turns the same files into routes), so the two never disagree.
// Kept free of Node and browser imports: both sides load it.

const ROUTE_FILE = /\.tsx$/;
const TEST_FILE = /\.test\.tsx$/;
const LAYOUT = '_layout';
const NOT_FOUND = '+not-found';

/**
 * Page written for a route file (path relative to web/app, `/`-separated), or null.
 * Every `.tsx` file is a screen, except layouts (`_layout.tsx` and any `_`-prefixed file),
 * router specials (`+html.tsx`, `+not-found.tsx`: their pages are produced separately) and
 * tests. Plain `.ts` helpers may sit beside screens without becoming routes.
 */
export function routePageFor(routeFile: string): string | null {
  if (!ROUTE_FILE.test(routeFile) || TEST_FILE.test(routeFile)) return null;
  const segments = routeFile.split('/');
  const name = segments[segments.length - 1] ?? '';
  if (name.startsWith('_') || name.startsWith('+')) return null;
  if (segments.some((segment) => segment === '' || segment.startsWith('.'))) return null;
  return routeFile.replace(ROUTE_FILE, '.html');
}

export type RouteFileKind = 'screen' | 'layout' | 'notFound';

/** What a file under web/app is to the router, or null for files it ignores. */
export function routeFileKind(routeFile: string): RouteFileKind | null {
  if (routePageFor(routeFile) !== null) return 'screen';
  if (!ROUTE_FILE.test(routeFile) || TEST_FILE.test(routeFile)) return null;
  const segments = routeFile.split('/');
  if (segments.some((segment) => segment === '' || segment.startsWith('.'))) return null;
  const name = (segments[segments.length - 1] ?? '').replace(ROUTE_FILE, '');
  if (name === LAYOUT) return 'layout';
  if (name === NOT_FOUND) return 'notFound';
  return null;
}

/** A route of the tree: `file` is the route file without `.tsx` (absent for a folder without a layout). */
export interface RouteNode {
  file?: string;
  /** Path relative to the parent, in the router's syntax (`:id`, `*`); absent for groups and index routes. */
  path?: string;
  index?: true;
  children?: RouteNode[];
}

const isGroup = (segment: string): boolean => /^\(.+\)$/.test(segment);

/** One file-name segment as a router path segment: `[id]` → `:id`, `[...rest]` → `*`, `(group)` → none. */
export function pathSegmentOf(segment: string): string | undefined {
  if (isGroup(segment)) return undefined;
  const catchAll = /^\[\.\.\.(.+)\]$/.exec(segment);
  if (catchAll) return '*';
  const param = /^\[(.+)\]$/.exec(segment);
  if (param) return `:${param[1]}`;
  return segment;
}

interface Folder {
  name: string;
  layout?: string;
  screens: string[];
  folders: Map<string, Folder>;
}

function folderAt(root: Folder, dirs: string[]): Folder {
  let folder = root;
  for (const dir of dirs) {
    let next = folder.folders.get(dir);
    if (!next) {
      next = { name: dir, screens: [], folders: new Map() };
      folder.folders.set(dir, next);
    }
    folder = next;
  }
  return folder;
}

function screenNode(file: string): RouteNode {
  const name = file.split('/').pop() ?? '';
  if (name === 'index') return { file, index: true };
  if (name === NOT_FOUND) return { file, path: '*' };
  return { file, path: pathSegmentOf(name) as string };
}

/** A route moved under a folder that has no layout of its own: the folder's segment goes in front. */
function underSegment(node: RouteNode, segment: string | undefined): RouteNode {
  if (segment === undefined) return node;
  if (node.index) return { file: node.file as string, path: segment };
  return { ...node, path: node.path === undefined ? segment : `${segment}/${node.path}` };
}

/**
 * The routes of a folder. A folder without a layout adds no route of its own: its routes
 * stand beside its siblings with the folder's segment in front, so an address such as
 * `/orvantance` (a tab screen) is never taken by an empty `orvantance/` folder route.
 */
function folderRoutes(folder: Folder, isRoot = false): RouteNode[] {
  const children = [
    ...[...folder.screens].sort().map(screenNode),
    ...[...folder.folders.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0)).flatMap((f) => folderRoutes(f)),
  ];
  const segment = isRoot ? undefined : pathSegmentOf(folder.name);
  if (folder.layout === undefined) return children.map((child) => underSegment(child, segment));
  return [{ file: folder.layout, ...(segment === undefined ? {} : { path: segment }), children }];
}

/** The address pattern of every screen, so that two files claiming one address are caught. */
function addressesOf(node: RouteNode, prefix: string[], out: Map<string, string>): void {
  const here = node.path === undefined ? prefix : [...prefix, node.path];
  if (node.children === undefined) {
    if (node.file === undefined) return;
    // Parameter names do not make two patterns different addresses.
    const segments = here.join('/').split('/').filter((s) => s !== '');
    const address = `/${segments.map((s) => (s.startsWith(':') ? ':' : s)).join('/')}`;
    const other = out.get(address);
    if (other !== undefined) throw new Error(`route files ${other} and ${node.file} both claim ${address}`);
    out.set(address, node.file);
    return;
  }
  for (const child of node.children) addressesOf(child, here, out);
}

/**
 * The route tree of the files under web/app (paths relative to it): a folder with a
 * `_layout` is a route that holds its files, `(group)` folders add no address segment,
 * `index` is its folder's own address and `+not-found` catches what nothing else matches.
 * Throws when two files claim the same address.
 */
export function routeTree(files: readonly string[]): RouteNode {
  const root: Folder = { name: '', screens: [], folders: new Map() };
  for (const path of files) {
    const kind = routeFileKind(path);
    if (kind === null) continue;
    const file = path.replace(ROUTE_FILE, '');
    const segments = file.split('/');
    const folder = folderAt(root, segments.slice(0, -1));
    if (kind === 'layout') folder.layout = file;
    else folder.screens.push(file);
  }
  const routes = folderRoutes(root, true);
  const tree: RouteNode = routes.length === 1 && routes[0]?.file === LAYOUT ? routes[0] : { children: routes };
  addressesOf(tree, [], new Map());
  return tree;
}
