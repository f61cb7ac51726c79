import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { dirname, join } from 'node:path';
import type { IndexHtmlTransformContext, Plugin, Rollup } from 'vite';
import { START_FILES } from '../routing/startFiles.ts';
import { baseStyleSheet } from '../ui/theme/cssVariables.ts';
import { STRIP_FACES, stripFaceRules } from '../ui/theme/stripFaces.ts';
import { FONT_DIR, FontAssets, weightOfFace, type FontFace } from '../ui/theme/tokens.ts';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

// The page every route is served as. It paints the void colour before any script runs,
// carries the kit's base styles, and registers and preloads the five font faces and the
// language strip's faces.

// The blank view keeps the window in the void colour until the client has rendered;
// #root is a flex container, so `flex:1` makes it fill the window.
export const BLANK_VIEW = `<div style="display:flex;flex:1;background-color:${VOID_BACKGROUND}"></div>`;

const EMPTY_ROOT = '<div id="root"></div>';
const BASE_MARKER = '<!--op-base-styles-->';
const FONTS_MARKER = '<!--op-fonts-->';
const FONTS_BLOCK = /<!--op-fonts:start-->[\s\S]*?<!--op-fonts:end-->\n?/;
const PRELOAD = /[ \t]*<link rel="preload"[^>]*>\n?/g;
const START_BLOCK = /[ \t]*<!--op-start-chunks:start-->[\s\S]*?<!--op-start-chunks:end-->\n?/;

// Where the faces come from: the font's own package, which also carries its licence.
const FONT_PACKAGE = '@expo-google-fonts/poppins';
const PACKAGE_FILES: Record<keyof typeof FontAssets, string> = {
  'Poppins-Regular': '400Regular/Poppins_400Regular.ttf',
  'Poppins-Medium': '500Medium/Poppins_500Medium.ttf',
  'Poppins-SemiBold': '600SemiBold/Poppins_600SemiBold.ttf',
  'Poppins-Bold': '700Bold/Poppins_700Bold.ttf',
  'Poppins-ExtraBold': '800ExtraBold/Poppins_800ExtraBold.ttf',
};
const LICENCE = { from: 'LICENSE_FONT', to: `${FONT_DIR}OFL.txt` };

function fontPackageDir(): string {
  return dirname(createRequire(import.meta.url).resolve(`${FONT_PACKAGE}/package.json`));
}

/** Every font file of the page, by the URL path the page asks for, with its source file. */
export function fontFiles(): { urlPath: string; source: string }[] {
  const dir = fontPackageDir();
  return [
    ...Object.entries(FontAssets).map(([face, urlPath]) => ({
      urlPath,
      source: join(dir, PACKAGE_FILES[face as keyof typeof FontAssets]),
    })),
    { urlPath: LICENCE.to, source: join(dir, LICENCE.from) },
    ...Object.values(STRIP_FACES).map((face) => ({ urlPath: face.url, source: fileURLToPath(new URL(`../${face.file}`, import.meta.url)) })),
  ];
}

export function fontFaceBlock(): string {
  const faces = Object.entries(FontAssets)
    .map(([face, url]) => `@font-face{font-family:"${face}";src:url("${url}") format("truetype");font-weight:${weightOfFace(face as FontFace)};}`)
    .join('');
  const preloads = [
    ...Object.values(FontAssets).map((url) => `    <link rel="preload" href="${url}" as="font" type="font/ttf" crossorigin />`),
    ...Object.values(STRIP_FACES).map((face) => `    <link rel="preload" href="${face.url}" as="font" type="font/woff2" crossorigin />`),
  ].join('\n');
  return `<!--op-fonts:start-->\n    <style id="op-fonts">${faces}${stripFaceRules()}</style>\n${preloads}\n    <!--op-fonts:end-->\n`;
}

/**
 * Each linked style sheet is preloaded too, so the fetches start before the parser meets them.
 * The preload asks in the sheet's own CORS mode: a preload of another mode is not used for
 * the sheet, which is then fetched a second time.
 */
export function withStylePreloads(html: string): string {
  return html.replace(/([ \t]*)<link rel="stylesheet"([^>]*?)href="([^"]+)"([^>]*)>/g, (tag, indent: string, _a, href: string) => {
    const mode = /\scrossorigin(?:="([^"]*)")?/.exec(tag);
    const cors = mode ? (mode[1] ? ` crossorigin="${mode[1]}"` : ' crossorigin') : '';
    return `${indent}<link rel="preload" as="style"${cors} href="${href}" />\n${tag}`;
  });
}

/**
 * The first screen's own chunks (and their style sheets), which the router asks for only once
 * the entry has run; preloaded here, they arrive while the entry is still being compiled. Only
 * what the entry does not load itself; the modes are those of the bundler's own preload, so the
 * router's later requests use these fetches.
 */
export function startChunkPreloads(bundle: NonNullable<IndexHtmlTransformContext['bundle']>, entry: string): string {
  const chunks = new Map<string, Rollup.OutputChunk>();
  for (const item of Object.values(bundle)) if (item.type === 'chunk') chunks.set(item.fileName, item);
  const closure = (roots: string[]): Set<string> => {
    const seen = new Set<string>();
    const visit = (file: string) => {
      if (seen.has(file)) return;
      seen.add(file);
      for (const next of chunks.get(file)?.imports ?? []) visit(next);
    };
    roots.forEach(visit);
    return seen;
  };
  const starts = [...chunks.values()].filter((chunk) => {
    const file = /\/app\/(.+)\.tsx$/.exec(chunk.facadeModuleId ?? '')?.[1];
    return file !== undefined && START_FILES.has(file);
  });
  if (starts.length !== START_FILES.size) throw new Error(`the build has ${starts.length} of the ${START_FILES.size} start screens' chunks`);
  const loaded = closure([entry]);
  const scripts = [...closure(starts.map((chunk) => chunk.fileName))].filter((file) => !loaded.has(file));
  const sheets = new Set(scripts.flatMap((file) => [...(chunks.get(file)?.viteMetadata?.importedCss ?? [])]));
  for (const file of loaded) for (const sheet of chunks.get(file)?.viteMetadata?.importedCss ?? []) sheets.delete(sheet);
  const links = [
    ...scripts.map((file) => `    <link rel="modulepreload" crossorigin href="/${file}">`),
    ...[...sheets].map((file) => `    <link rel="preload" as="style" crossorigin href="/${file}" />`),
  ];
  return `    <!--op-start-chunks:start-->\n${links.join('\n')}\n    <!--op-start-chunks:end-->\n`;
}

export function withBlankView(html: string): string {
  if (!html.includes(EMPTY_ROOT)) throw new Error(`page shell has no empty ${EMPTY_ROOT}`);
  return html.replace(EMPTY_ROOT, `<div id="root">${BLANK_VIEW}</div>`);
}

export function shellPage(html: string, { preloadStyles }: { preloadStyles: boolean }): string {
  if (!html.includes(BASE_MARKER) || !html.includes(FONTS_MARKER)) throw new Error('page shell lacks its style markers');
  let page = html.replace(BASE_MARKER, `<style id="op-base">${baseStyleSheet()}</style>`);
  page = page.replace(FONTS_MARKER, fontFaceBlock().trimEnd());
  if (preloadStyles) page = withStylePreloads(page);
  return withBlankView(page);
}

/** The not-found and site-map pages: the same shell without the font faces, the preloads and the blank view. */
export function withoutBlankView(html: string): string {
  return html.replace(FONTS_BLOCK, '').replace(START_BLOCK, '').replace(PRELOAD, '').replace(BLANK_VIEW, '');
}

/**
 * Writes the shell into index.html and serves (dev) or emits (build) the font files; with
 * `startScreens`, the client's shell also preloads its first screen's chunks.
 */
export function pageShellPlugin({ startScreens = false }: { startScreens?: boolean } = {}): Plugin {
  let building = false;
  return {
    name: 'op-page-shell',
    configResolved(config) {
      building = config.command === 'build';
    },
    transformIndexHtml: {
      order: 'post',
      handler: (html, { bundle, chunk }) => {
        const page = shellPage(html, { preloadStyles: building });
        if (!building || !startScreens || !bundle || !chunk) return page;
        return page.replace(/\n([ \t]*)<\/head>/, (_, indent: string) => `\n${startChunkPreloads(bundle, chunk.fileName)}${indent}</head>`);
      },
    },
    configureServer(server) {
      const files = new Map(fontFiles().map((file) => [file.urlPath, file.source]));
      server.middlewares.use((req, res, next) => {
        const source = files.get((req.url ?? '').split('?')[0] ?? '');
        if (!source) return next();
        res.setHeader('Content-Type', source.endsWith('.ttf') ? 'font/ttf' : source.endsWith('.woff2') ? 'font/woff2' : 'text/plain; charset=utf-8');
        res.end(readFileSync(source));
      });
    },
    generateBundle() {
      for (const { urlPath, source } of fontFiles()) {
        this.emitFile({ type: 'asset', fileName: urlPath.slice(1), source: readFileSync(source) });
      }
    },
  };
}
