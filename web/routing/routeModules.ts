import type { RouteModule } from './fileRoutes.ts';

/**
 * The loader of every route file's module, keyed as `import.meta.glob` keys them. A chunk of its
 * own (appRoutes.ts fetches it with the first route that needs it): its loaders and their
 * preload lists are a few kilobytes the welcome screen does without.
 */
export const routeModules = import.meta.glob<RouteModule>(['../app/**/*.tsx', '!../app/_layout.tsx', '!../app/**/*.test.tsx']);
