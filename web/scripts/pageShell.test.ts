import { describe, expect, it } from 'vitest';
import { withStylePreloads } from './pageShell.ts';

describe('withStylePreloads', () => {
  // A preload in another CORS mode than its sheet is not used, and the sheet is fetched twice.
  it.each([
    ['<link rel="stylesheet" crossorigin href="/a.css">', '<link rel="preload" as="style" crossorigin href="/a.css" />'],
    ['<link rel="stylesheet" crossorigin="use-credentials" href="/a.css">', '<link rel="preload" as="style" crossorigin="use-credentials" href="/a.css" />'],
    ['<link rel="stylesheet" href="/a.css">', '<link rel="preload" as="style" href="/a.css" />'],
  ])('preloads %s in its own mode', (sheet, preload) => {
    expect(withStylePreloads(`    ${sheet}`)).toBe(`    ${preload}\n    ${sheet}`);
  });
});
