import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import type { Plugin } from 'vite';
import { baseStyleSheet } from '../ui/theme/cssVariables.ts';
import { FONT_DIR, FontAssets, weightOfFace, type FontFace } from '../ui/theme/tokens.ts';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

// The page every route is served as. It paints the void colour before any script runs,
// carries the kit's base styles, and registers and preloads the five font faces.

// The blank view keeps the window in the void colour until the client has rendered;
// #root is a flex container, so `flex:1` makes it fill the window.
export const BLANK_VIEW = `<div style="display:flex;flex:1;background-color:${VOID_BACKGROUND}"></div>`;

const EMPTY_ROOT = '<div id="root"></div>';
const BASE_MARKER = '<!--op-base-styles-->';
const FONTS_MARKER = '<!--op-fonts-->';
const FONTS_BLOCK = /<!--op-fonts:start-->[\s\S]*?<!--op-fonts:end-->\n?/;
const PRELOAD = /[ \t]*<link rel="preload"[^>]*>\n?/g;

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
  ];
}

export function fontFaceBlock(): string {
  const faces = Object.entries(FontAssets)
    .map(([face, url]) => `@font-face{font-family:"${face}";src:url("${url}") format("truetype");font-weight:${weightOfFace(face as FontFace)};}`)
    .join('');
  const preloads = Object.values(FontAssets)
    .map((url) => `    <link rel="preload" href="${url}" as="font" type="font/ttf" crossorigin />`)
    .join('\n');
  return `<!--op-fonts:start-->\n    <style id="op-fonts">${faces}</style>\n${preloads}\n    <!--op-fonts:end-->\n`;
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
  return html.replace(FONTS_BLOCK, '').replace(PRELOAD, '').replace(BLANK_VIEW, '');
}

/** Writes the shell into index.html and serves (dev) or emits (build) the font files. */
export function pageShellPlugin(): Plugin {
  let building = false;
  return {
    name: 'op-page-shell',
    configResolved(config) {
      building = config.command === 'build';
    },
    transformIndexHtml: {
      order: 'post',
      handler: (html) => shellPage(html, { preloadStyles: building }),
    },
    configureServer(server) {
      const files = new Map(fontFiles().map((file) => [file.urlPath, file.source]));
      server.middlewares.use((req, res, next) => {
        const source = files.get((req.url ?? '').split('?')[0] ?? '');
        if (!source) return next();
        res.setHeader('Content-Type', source.endsWith('.ttf') ? 'font/ttf' : 'text/plain; charset=utf-8');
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
