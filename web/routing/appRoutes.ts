import { createElement } from 'react';
import { matchRoutes, type Location, type RouteObject } from 'react-router';
import routeFiles from 'virtual:route-files';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';
import { loadEnglish } from '../i18n/tables.ts';
import { routesFromModules, type RouteHandle, type RouteModule, type RouteSource } from './fileRoutes.ts';
import { guardOf } from './guards.ts';
import { loadMemberStores } from './memberStoresLoader.ts';
import { RootError } from './RootError.tsx';
import { START_FILES } from './startFiles.ts';

// The loaders of the signed-out start's first screen (START_FILES) come with the first bundle.
// A glob must be literal, so the files are named again here; startFiles.test.ts holds the two together.
export const startModules = import.meta.glob<RouteModule>(['../app/onboarding/_layout.tsx', '../app/onboarding/welcome.tsx']);

const ROOT_LAYOUT = '_layout.tsx';

/**
 * Every route file except the root layout, fetched when its route is first matched, so the
 * first screen stays small. The root layout itself comes with the first bundle (main.tsx): it
 * holds the start, and it asks this module which screen an address names. Only the start's
 * loaders come with the first bundle; the others' are fetched with the first route that needs one.
 */
function lazyRouteFiles(): Record<string, RouteSource> {
  const sources: Record<string, RouteSource> = {};
  for (const file of routeFiles) {
    if (file === ROOT_LAYOUT) continue;
    const key = `../app/${file}`;
    sources[key] = startModules[key] ?? (async () => {
      const load = (await import('./routeModules.ts')).routeModules[key];
      if (!load) throw new Error(`no module for route file ${file}`);
      return load();
    });
  }
  return sources;
}

/**
 * What a route's screen needs besides its module: the full English table and, for the screens
 * open whatever the sign-in status, the member's stores. The signed-in screens get both from
 * the root layout, which brings them as soon as a member is signed in (and not before: a start
 * at `/` matches the tabs before it knows that nobody is signed in).
 */
function prepareRoute(file: string): Promise<unknown> | undefined {
  if (START_FILES.has(file)) return undefined;
  const guard = guardOf(file);
  if (guard === 'signedIn') return undefined;
  return guard === null ? loadMemberStores() : loadEnglish();
}

/** The app's routes with the given root layout. */
export function appRoutes(rootLayout: RouteModule): RouteObject[] {
  const [root, ...rest] = routesFromModules({ ...lazyRouteFiles(), [`../app/${ROOT_LAYOUT}`]: rootLayout }, prepareRoute);
  // While the first screen's code loads, the page keeps its plain background; a screen that
  // fails to render shows the app's own error screen, never the router's default page.
  return root ? [{ ...root, HydrateFallback: BlankView, ErrorBoundary: RootError }, ...rest] : rest;
}

function BlankView() {
  return createElement('div', { style: { flex: 1, backgroundColor: VOID_BACKGROUND } });
}

// For matching only: no component of these is ever rendered.
const shapes = appRoutes({ default: () => null });

/** The route file of the screen an address names (relative to web/app, without `.tsx`), or null. */
export function screenAt(location: Pick<Location, 'pathname'> | string, routes: RouteObject[] = shapes): string | null {
  const matches = matchRoutes(routes, location);
  const handle = matches?.[matches.length - 1]?.route.handle as RouteHandle | undefined;
  return handle?.screen ?? null;
}
