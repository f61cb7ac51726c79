import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { routePageFor, routePages } from './routePages.ts';

describe('routePageFor', () => {
  it.each([
    ['index.tsx', 'index.html'],
    ['join.tsx', 'join.html'],
    ['join/[token].tsx', 'join/[token].html'],
    ['circle/[id]/edit.tsx', 'circle/[id]/edit.html'],
    ['account/index.tsx', 'account/index.html'],
    ['(tabs)/circles.tsx', '(tabs)/circles.html'],
    ['(tabs)/(connect)/notifications.tsx', '(tabs)/(connect)/notifications.html'],
    ['_layout.tsx', null],
    ['(tabs)/_layout.tsx', null],
    ['+not-found.tsx', null],
    ['+html.tsx', null],
    ['join/joinToken.ts', null],
    ['join/[token].test.tsx', null],
    ['styles.css', null],
  ])('%s -> %s', (file, page) => {
    expect(routePageFor(file)).toBe(page);
  });
});

describe('routePages', () => {
  let dir = '';
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('walks nested folders and keeps only route pages', () => {
    dir = mkdtempSync(join(tmpdir(), 'op-app-'));
    for (const file of ['_layout.tsx', 'index.tsx', '(tabs)/_layout.tsx', '(tabs)/circles.tsx', 'join/[token].tsx']) {
      mkdirSync(dirname(join(dir, file)), { recursive: true });
      writeFileSync(join(dir, file), 'export default function Screen() { return null; }\n');
    }
    expect(routePages(dir)).toEqual(['(tabs)/circles.html', 'index.html', 'join/[token].html']);
  });
});
