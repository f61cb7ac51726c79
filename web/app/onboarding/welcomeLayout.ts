/** Width over height from which the welcome texts and the button stand side by side. */
export const WIDE_RATIO = 1.4;
/** The bond shown changes only by steps this big, so the button does not flicker while tapping. */
export const BOND_DISPLAY_STEP = 0.02;
// A wide window's title is scaled so that title and logo share a third of the height.
const TITLE_BLOCK_HEIGHT = 228;
const MIN_TITLE_SCALE = 0.62;
const MIN_SUBTITLE_SCALE = 0.85;

export interface WelcomeLayout {
  wide: boolean;
  titleScale: number;
  subtitleScale: number;
}

export function welcomeLayout(width: number, height: number): WelcomeLayout {
  const wide = height > 0 && width / height >= WIDE_RATIO;
  if (!wide) return { wide, titleScale: 1, subtitleScale: 1 };
  const s = Math.min(1, Math.max(MIN_TITLE_SCALE, height / 3 / TITLE_BLOCK_HEIGHT));
  return { wide, titleScale: s, subtitleScale: Math.max(s, MIN_SUBTITLE_SCALE) };
}

/** The bond value to show next, given what is shown now and the live value. */
export function shownBond(shown: number | null, live: number): number {
  if (shown === null || !Number.isFinite(shown)) return live;
  // Rounded so that a step of exactly 0.02 is not lost to binary fractions.
  return Math.round(Math.abs(live - shown) * 1e9) / 1e9 >= BOND_DISPLAY_STEP ? live : shown;
}
