import { describe, expect, it } from 'vitest';
import { routeOfPageFile } from './pageFileAddress.ts';

describe('routeOfPageFile', () => {
  it.each([
    ['/index.html', '/'],
    ['/INDEX.HTML', '/'],
    ['/join/index.html', '/join'],
    ['/', null],
    ['/join/Vt3kQ9zPaBc1xYw2mN0rS', null],
    ['/onboarding/welcome', null],
    ['/notindex.html', null],
  ])('%s -> %s', (path, route) => {
    expect(routeOfPageFile(path)).toBe(route);
  });
});
