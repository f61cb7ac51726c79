import { describe, expect, it } from 'vitest';
import { routeFileKind, routeTree, type RouteNode } from './routeFiles.ts';

/** Every screen of a tree as `address -> route file`, with the layouts it sits in. */
function screens(node: RouteNode, prefix = '', layouts: string[] = []): string[] {
  const here = node.path === undefined ? prefix : `${prefix}/${node.path}`;
  const inside = node.children !== undefined && node.file !== undefined ? [...layouts, node.file] : layouts;
  if (node.children === undefined) return [`${here || '/'} -> ${node.file} [${layouts.join(', ')}]`];
  return node.children.flatMap((child) => screens(child, here, inside));
}

const APP = [
  '_layout.tsx',
  '+not-found.tsx',
  'language.tsx',
  'join.tsx',
  'join/[token].tsx',
  'join/invitation.ts',
  'join/[token].test.tsx',
  '(tabs)/_layout.tsx',
  '(tabs)/(connect)/_layout.tsx',
  '(tabs)/(connect)/index.tsx',
  '(tabs)/(connect)/notifications.tsx',
  '(tabs)/orvantance.tsx',
  'orvantance/settings.tsx',
  'orvantance/open/index.tsx',
  'orvantance/open/[id].tsx',
  'circle/[id]/index.tsx',
  'circle/[id]/edit.tsx',
  'circle/create.tsx',
  'onboarding/_layout.tsx',
  'onboarding/welcome.tsx',
  'help/[...rest].tsx',
];

describe('routeTree', () => {
  it('turns the route files into addresses inside their layouts', () => {
    expect(screens(routeTree(APP)).sort()).toEqual(
      [
        '/* -> +not-found [_layout]',
        '/language -> language [_layout]',
        '/join -> join [_layout]',
        '/join/:token -> join/[token] [_layout]',
        '/ -> (tabs)/(connect)/index [_layout, (tabs)/_layout, (tabs)/(connect)/_layout]',
        '/notifications -> (tabs)/(connect)/notifications [_layout, (tabs)/_layout, (tabs)/(connect)/_layout]',
        '/orvantance -> (tabs)/orvantance [_layout, (tabs)/_layout]',
        '/orvantance/settings -> orvantance/settings [_layout]',
        '/orvantance/open -> orvantance/open/index [_layout]',
        '/orvantance/open/:id -> orvantance/open/[id] [_layout]',
        '/circle/:id -> circle/[id]/index [_layout]',
        '/circle/:id/edit -> circle/[id]/edit [_layout]',
        '/circle/create -> circle/create [_layout]',
        '/onboarding/welcome -> onboarding/welcome [_layout, onboarding/_layout]',
        '/help/* -> help/[...rest] [_layout]',
      ].sort(),
    );
  });

  it('refuses two files that claim one address, whatever their parameter names', () => {
    expect(() => routeTree(['index.tsx', '(tabs)/(connect)/index.tsx'])).toThrow(/index and \(tabs\)\/\(connect\)\/index both claim \/$/);
    expect(() => routeTree(['circle/[id].tsx', 'circle/[circleId]/index.tsx'])).toThrow(/both claim \/circle\/:/);
  });

  it.each([
    ['index.tsx', 'screen'],
    ['(tabs)/_layout.tsx', 'layout'],
    ['+not-found.tsx', 'notFound'],
    ['+html.tsx', null],
    ['join/invitation.ts', null],
    ['join/[token].test.tsx', null],
    ['.hidden/screen.tsx', null],
  ])('reads %s as %s', (file, kind) => {
    expect(routeFileKind(file)).toBe(kind);
  });
});
