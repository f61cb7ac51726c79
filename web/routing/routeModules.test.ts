import routeFiles from 'virtual:route-files';
import { describe, expect, it } from 'vitest';
import { routeFileKind } from './routeFiles.ts';
import { routeModules } from './routeModules.ts';

describe('the route files the first bundle knows by name', () => {
  it('are exactly the route files with a loader, besides the root layout', () => {
    const withLoader = Object.keys(routeModules)
      .map((key) => key.replace(/^\.\.\/app\//, ''))
      .filter((file) => routeFileKind(file) !== null);
    expect(routeFiles.filter((file) => file !== '_layout.tsx').sort()).toEqual(withLoader.sort());
    expect(routeFiles).toEqual(expect.arrayContaining(['_layout.tsx', 'onboarding/_layout.tsx', 'onboarding/welcome.tsx', '(tabs)/_layout.tsx']));
  });
});
