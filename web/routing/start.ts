import { FontAssets } from '../ui/theme/tokens.ts';

export const FONT_WARNING = '[theme] Poppins failed to load, falling back to system fonts.';
/** A face that neither loads nor fails within this long counts as failed: it must not hold the start. */
export const FONT_WAIT_MS = 4_000;

// One load per face set: the page starts it before the router exists, and the root layout's
// gate waits for that same load instead of starting its own once it first renders.
const loads = new WeakMap<FontFaceSet, Promise<void>>();

/**
 * Loads the five faces that the page shell registers. Resolves once they have loaded or
 * failed; a failure is written to the console and the texts keep the system fonts.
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
  const late = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`fonts still loading after ${FONT_WAIT_MS} ms`)), FONT_WAIT_MS);
  });
  try {
    const loaded = await Promise.race([
      Promise.all(Object.keys(FontAssets).map((face) => fonts.load(`16px "${face}"`))),
      late,
    ]);
    const missing = Object.keys(FontAssets).filter((_, i) => (loaded[i]?.length ?? 0) === 0);
    if (missing.length > 0) throw new Error(`no font face for ${missing.join(', ')}`);
  } catch (error) {
    console.warn(FONT_WARNING, error);
  } finally {
    clearTimeout(timer);
  }
}
