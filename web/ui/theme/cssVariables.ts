import { Colors, Fonts, FontWeights, Palette, Radius, Spacing, type ColorRole, type FontWeight, type PaletteName } from './tokens.ts';

// The kit's style sheets only ever say var(--op-...); this turns the token tables into
// those properties, so a token changes in tokens.ts alone.

const kebab = (name: string) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

export const colorVar = (role: ColorRole) => `var(--op-color-${kebab(role)})`;
export const paletteVar = (name: PaletteName) => `var(--op-palette-${kebab(name)})`;
export const fontVar = (weight: FontWeight) => `var(--op-font-${weight})`;
export const weightVar = (weight: FontWeight) => `var(--op-weight-${weight})`;

// Arabic-script letters come from one font that has them all. The platform's sans-serif may
// hold most of them but not every Urdu letter (ہ, ے): letters taken from a second font break
// the joins of their words. The range keeps every other script on the platform font.
const ARABIC_SCRIPT_FACE = 'OP Arabic Script';
const ARABIC_SCRIPT_RANGE = 'U+0600-06FF,U+0750-077F,U+0870-08FF,U+FB50-FDFF,U+FE70-FEFF';
const ARABIC_SCRIPT_FONTS = ['Noto Sans Arabic', 'NotoSansArabic-Regular', 'Noto Naskh Arabic', 'NotoNaskhArabic-Regular'];
// Its bold, for the kit's bold and semibold texts; without it the browser would smear the regular.
const ARABIC_SCRIPT_BOLD_FONTS = ['Noto Sans Arabic Bold', 'NotoSansArabic-Bold', 'Noto Naskh Arabic Bold', 'NotoNaskhArabic-Bold'];

// After the face, the platform's sans-serif: used while the faces load or when they fail.
// Only families this platform can have: each absent one is looked up again for every language
// a page shows (the other systems' own fonts are what system-ui names there).
export const PLATFORM_FONT_STACK = `"${ARABIC_SCRIPT_FACE}", system-ui, "Noto Sans", sans-serif`;

export function cssVariables(): Record<string, string> {
  const vars: Record<string, string> = {};
  for (const [name, value] of Object.entries(Palette)) vars[`--op-palette-${kebab(name)}`] = value;
  for (const [role, value] of Object.entries(Colors)) vars[`--op-color-${kebab(role)}`] = value;
  for (const [step, value] of Object.entries(Spacing)) vars[`--op-space-${step}`] = `${value}px`;
  for (const [size, value] of Object.entries(Radius)) vars[`--op-radius-${size}`] = `${value}px`;
  for (const [weight, face] of Object.entries(Fonts)) vars[`--op-font-${weight}`] = `"${face}", ${PLATFORM_FONT_STACK}`;
  for (const [weight, value] of Object.entries(FontWeights)) vars[`--op-weight-${weight}`] = String(value);
  vars['--op-font-platform'] = PLATFORM_FONT_STACK;
  return vars;
}

/** The base style sheet that the page shell writes into every page's head. */
export function baseStyleSheet(): string {
  const body = Object.entries(cssVariables())
    .map(([name, value]) => `${name}:${value};`)
    .join('');
  const face = (fonts: string[], weight: number) =>
    `@font-face{font-family:"${ARABIC_SCRIPT_FACE}";src:${fonts.map((name) => `local("${name}")`).join(',')};font-weight:${weight};unicode-range:${ARABIC_SCRIPT_RANGE};}`;
  const arabic = face(ARABIC_SCRIPT_FONTS, FontWeights.regular) + face(ARABIC_SCRIPT_BOLD_FONTS, FontWeights.bold);
  return `${arabic}:root{${body}}`;
}
