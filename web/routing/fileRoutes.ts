import type { ComponentType } from 'react';
import type { RouteObject } from 'react-router';
import { lazyScreen } from './lazyScreen.ts';
import { routeTree, type RouteNode } from './routeFiles.ts';

export interface RouteModule {
  default: ComponentType;
}

/** A route file's module, as `import.meta.glob` gives it: loaded already, or on demand. */
export type RouteSource = RouteModule | (() => Promise<RouteModule>);

/** What a route carries for the guards: the route file of a screen (absent on layouts). */
export interface RouteHandle {
  screen?: string;
}

/** What else a route file's screen needs before it renders (relative to web/app, without `.tsx`). */
export type RoutePreparation = (file: string) => Promise<unknown> | undefined;

function componentOf(source: RouteSource, file: string, prepare: RoutePreparation | undefined): Pick<RouteObject, 'Component'> {
  if (typeof source === 'function') {
    return {
      Component: lazyScreen(async () => {
        const [module] = await Promise.all([source(), prepare?.(file)]);
        return module.default;
      }),
    };
  }
  return { Component: source.default };
}

function toRoute(node: RouteNode, sources: ReadonlyMap<string, RouteSource>, prepare: RoutePreparation | undefined): RouteObject {
  const source = node.file === undefined ? undefined : sources.get(node.file);
  if (node.file !== undefined && source === undefined) throw new Error(`no module for route file ${node.file}`);
  const component = source === undefined || node.file === undefined ? {} : componentOf(source, node.file, prepare);
  if (node.index) {
    return { index: true, handle: { screen: node.file } satisfies RouteHandle, ...component };
  }
  const handle: RouteHandle = node.children === undefined ? { screen: node.file } : {};
  return {
    ...(node.path === undefined ? {} : { path: node.path }),
    handle,
    ...component,
    ...(node.children === undefined ? {} : { children: node.children.map((child) => toRoute(child, sources, prepare)) }),
  };
}

/**
 * Router routes for the modules of web/app, keyed as `import.meta.glob` keys them (any
 * prefix up to `app/`). A file that is no route file by the shared rule is left out. A lazily
 * loaded route resolves once `prepare` has what its screen needs, besides its own module.
 */
export function routesFromModules(modules: Readonly<Record<string, RouteSource>>, prepare?: RoutePreparation): RouteObject[] {
  const sources = new Map<string, RouteSource>();
  const files: string[] = [];
  for (const [key, source] of Object.entries(modules)) {
    const file = key.replace(/^(?:.*\/)?app\//, '');
    files.push(file);
    sources.set(file.replace(/\.tsx$/, ''), source);
  }
  return [toRoute(routeTree(files), sources, prepare)];
}
