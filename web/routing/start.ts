import type { LocaleCode } from '../i18n/locales.ts';
import { STRIP_FACES, stripFaceText } from '../ui/theme/stripFaces.ts';
import { FontAssets } from '../ui/theme/tokens.ts';

export const FONT_WARNING = '[theme] Poppins failed to load, falling back to system fonts.';
/** A face that neither loads nor fails within this long counts as failed: it must not hold the start. */
export const FONT_WAIT_MS = 4_000;

// One load per face set: the page starts it before the router exists, and the root layout's
// gate waits for that same load instead of starting its own once it first renders.
const loads = new WeakMap<FontFaceSet, Promise<void>>();

/**
 * Loads the five faces that the page shell registers, and the language strip's. Resolves
 * once they have loaded or failed; a failure of the five is written to the console and the
 * texts keep the system fonts.
 */
export function loadFonts(fonts: FontFaceSet | undefined = globalThis.document?.fonts): Promise<void> {
  if (!fonts) return Promise.resolve();
  let load = loads.get(fonts);
  if (!load) {
    load = loadFaces(fonts);
    loads.set(fonts, load);
  }
  return load;
}

async function loadFaces(fonts: FontFaceSet): Promise<void> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const deadline = new Promise<'late'>((resolve) => {
    timer = setTimeout(() => resolve('late'), FONT_WAIT_MS);
  });
  // The language strip's faces load beside the five. One that fails or is late only leaves
  // its name to the platform font: never a failure, and never a wait past the deadline.
  const strip = Promise.all(
    Object.entries(STRIP_FACES).map(([code, face]) =>
      fonts.load(`16px "${face.family}"`, stripFaceText(code as LocaleCode)).then(
        () => undefined,
        () => undefined,
      ),
    ),
  );
  try {
    const loaded = await Promise.race([Promise.all(Object.keys(FontAssets).map((face) => fonts.load(`16px "${face}"`))), deadline]);
    if (loaded === 'late') throw new Error(`fonts still loading after ${FONT_WAIT_MS} ms`);
    const missing = Object.keys(FontAssets).filter((_, i) => (loaded[i]?.length ?? 0) === 0);
    if (missing.length > 0) throw new Error(`no font face for ${missing.join(', ')}`);
  } catch (error) {
    console.warn(FONT_WARNING, error);
  }
  await Promise.race([strip, deadline]);
  clearTimeout(timer);
}
