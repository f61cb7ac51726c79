import { describe, expect, it } from 'vitest';
import { startChunkPreloads, withoutBlankView, withStylePreloads } from './pageShell.ts';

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

describe('startChunkPreloads', () => {
  type Chunk = { type: 'chunk'; fileName: string; facadeModuleId: string | null; imports: string[]; viteMetadata?: { importedCss: Set<string> } };
  const chunk = (fileName: string, imports: string[], facadeModuleId: string | null = null, css: string[] = []): Chunk => ({
    type: 'chunk',
    fileName,
    facadeModuleId,
    imports,
    viteMetadata: { importedCss: new Set(css) },
  });
  const bundleOf = (...chunks: Chunk[]) => Object.fromEntries(chunks.map((c) => [c.fileName, c])) as unknown as Parameters<typeof startChunkPreloads>[0];

  it("preloads the start screens' chunks and sheets that the entry does not bring", () => {
    const bundle = bundleOf(
      chunk('assets/index.js', ['assets/runtime.js', 'assets/shared.js'], '/w/web/main.tsx', ['assets/index.css']),
      chunk('assets/runtime.js', []),
      chunk('assets/shared.js', [], null, ['assets/index.css']),
      chunk('assets/_layout.js', ['assets/draft.js'], '/w/web/app/onboarding/_layout.tsx'),
      chunk('assets/draft.js', ['assets/shared.js']),
      chunk('assets/welcome.js', ['assets/draft.js', 'assets/runtime.js'], '/w/web/app/onboarding/welcome.tsx', ['assets/welcome.css', 'assets/index.css']),
      chunk('assets/profile.js', [], '/w/web/app/onboarding/profile.tsx', ['assets/profile.css']),
    );
    const links = startChunkPreloads(bundle, 'assets/index.js').split('\n').filter((line) => line.includes('<link'));
    expect(links.map((line) => line.trim())).toEqual([
      '<link rel="modulepreload" crossorigin href="/assets/_layout.js">',
      '<link rel="modulepreload" crossorigin href="/assets/draft.js">',
      '<link rel="modulepreload" crossorigin href="/assets/welcome.js">',
      '<link rel="preload" as="style" crossorigin href="/assets/welcome.css" />',
    ]);
  });

  it('refuses a build whose start screens are not chunks of their own', () => {
    const bundle = bundleOf(chunk('assets/index.js', [], '/w/web/main.tsx'), chunk('assets/welcome.js', [], '/w/web/app/onboarding/welcome.tsx'));
    expect(() => startChunkPreloads(bundle, 'assets/index.js')).toThrow(/1 of the 2/);
  });

  it('leaves the not-found pages without them', () => {
    const bundle = bundleOf(chunk('assets/index.js', []), chunk('assets/_layout.js', [], '/w/web/app/onboarding/_layout.tsx'), chunk('assets/welcome.js', [], '/w/web/app/onboarding/welcome.tsx'));
    const page = `<head>\n${startChunkPreloads(bundle, 'assets/index.js')}</head>`;
    expect(withoutBlankView(page)).toBe('<head>\n</head>');
  });
});
