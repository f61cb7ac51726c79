import { readdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { markPure } from './pureComponentsPlugin.ts';

describe('markPure', () => {
  it('marks the installed router package wrapper of its data routes, which nothing else would let go', () => {
    const dist = join(dirname(createRequire(import.meta.url).resolve('react-router')), '.');
    const marked = readdirSync(dist)
      .filter((file) => file.endsWith('.mjs'))
      .map((file) => markPure(readFileSync(join(dist, file), 'utf8')))
      .join('\n');
    expect(marked).toMatch(/MemoizedDataRoutes = \/\* @__PURE__ \*\/ React\d*\.memo\(/);
  });

  it('leaves calls whose result is not kept alone', () => {
    expect(markPure('React.memo(Thing);\nconst A = React2.forwardRef(B);')).toBe('React.memo(Thing);\nconst A = /* @__PURE__ */ React2.forwardRef(B);');
  });
});
