import routeFiles from 'virtual:route-files';
import { describe, expect, it } from 'vitest';
import { startModules } from './appRoutes.ts';
import { START_FILES } from './startFiles.ts';

describe('the start screens', () => {
  it('are named alike by the start list and by the loaders that come with the first bundle, and are route files', () => {
    const loaded = Object.keys(startModules).map((key) => key.replace(/^\.\.\/app\//, '').replace(/\.tsx$/, ''));
    expect(loaded.sort()).toEqual([...START_FILES].sort());
    expect(routeFiles).toEqual(expect.arrayContaining([...START_FILES].map((file) => `${file}.tsx`)));
  });
});
