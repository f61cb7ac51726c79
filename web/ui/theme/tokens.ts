// The design tokens: the one place where the client's colours, sizes and type live.
// Components read them through the CSS custom properties that `cssVariables` derives
// from these tables, or directly where a value is computed per instance.

export const Palette = {
  void: '#080410',
  cosmic: '#0C0618',
  indigo: '#150A28',
  magenta: '#EC2B8A',
  magentaGlow: '#FF5CB0',
  green: '#91F029',
  cyan: '#29E0E6',
  ultraviolet: '#8A2BD0',
  amber: '#F0A020',
  gold: '#FFC94A',
  forest: '#2F6B3A',
  berry: '#9B2C63',
  pine: '#1B6E72',
  umber: '#5A3D22',
  starlight: '#F2ECFA',
  lilac: '#B9A8D8',
} as const;

export type PaletteName = keyof typeof Palette;

export const Colors = {
  background: Palette.void,
  surface: Palette.cosmic,
  primary: Palette.magenta,
  primaryPressed: Palette.berry,
  onPrimary: Palette.starlight,
  text: Palette.starlight,
  textSecondary: Palette.lilac,
  textOnAccent: Palette.void,
  accent: Palette.amber,
  link: Palette.cyan,
  success: Palette.green,
  successGround: Palette.forest,
  // There is no red in the palette: danger is the light magenta.
  danger: Palette.magentaGlow,
  line: 'rgba(185, 168, 216, 0.16)',
  lineStrong: 'rgba(185, 168, 216, 0.32)',
  fillSubtle: 'rgba(255, 255, 255, 0.03)',
  fillMuted: 'rgba(255, 255, 255, 0.06)',
  scrim: 'rgba(8, 4, 16, 0.72)',
  scrimSoft: 'rgba(8, 4, 16, 0.5)',
} as const;

export type ColorRole = keyof typeof Colors;

export const Spacing = { half: 2, one: 4, two: 8, three: 16, four: 24, five: 32, six: 64 } as const;

export const Radius = { sm: 9, md: 12, lg: 16, xl: 24, pill: 999 } as const;

export const Glow = {
  hero: { color: Palette.magenta, opacity: 0.45, radius: 24, offsetX: 0, offsetY: 8, elevation: 12 },
} as const;

export const MaxContentWidth = 800;
export const TabBarClearance = 132;

export const FONT_DIR = '/assets/assets/fonts/';

export const FontAssets = {
  'Poppins-Regular': `${FONT_DIR}Poppins-Regular.ttf`,
  'Poppins-Medium': `${FONT_DIR}Poppins-Medium.ttf`,
  'Poppins-SemiBold': `${FONT_DIR}Poppins-SemiBold.ttf`,
  'Poppins-Bold': `${FONT_DIR}Poppins-Bold.ttf`,
  'Poppins-ExtraBold': `${FONT_DIR}Poppins-ExtraBold.ttf`,
} as const;

export type FontFace = keyof typeof FontAssets;

export const Fonts = {
  regular: 'Poppins-Regular',
  medium: 'Poppins-Medium',
  semibold: 'Poppins-SemiBold',
  bold: 'Poppins-Bold',
  extrabold: 'Poppins-ExtraBold',
} as const satisfies Record<string, FontFace>;

export type FontWeight = keyof typeof Fonts;

/**
 * Each face's weight. Texts ask for it besides the face, so the platform font that stands in
 * for Poppins where a script needs it draws its own bold; a Poppins face registered with its
 * weight is never made bolder by the browser.
 */
export const FontWeights = {
  regular: 400,
  medium: 500,
  semibold: 600,
  bold: 700,
  extrabold: 800,
} as const satisfies Record<FontWeight, number>;

/** The weight a Poppins face is registered with. */
export function weightOfFace(face: FontFace): number {
  const weight = (Object.keys(Fonts) as FontWeight[]).find((name) => Fonts[name] === face);
  return weight === undefined ? FontWeights.regular : FontWeights[weight];
}

export interface TextStyle {
  weight: FontWeight;
  fontSize: number;
  lineHeight: number;
  letterSpacing: number;
  upperCase?: boolean;
}

export const Type = {
  display: { weight: 'extrabold', fontSize: 40, lineHeight: 44, letterSpacing: -1 },
  title: { weight: 'bold', fontSize: 28, lineHeight: 34, letterSpacing: -0.5 },
  heading: { weight: 'semibold', fontSize: 20, lineHeight: 26, letterSpacing: -0.2 },
  body: { weight: 'regular', fontSize: 16, lineHeight: 24, letterSpacing: 0 },
  bodyStrong: { weight: 'medium', fontSize: 16, lineHeight: 24, letterSpacing: 0 },
  caption: { weight: 'regular', fontSize: 13, lineHeight: 18, letterSpacing: 0 },
  button: { weight: 'semibold', fontSize: 16, lineHeight: 20, letterSpacing: 0.2 },
  eyebrow: { weight: 'semibold', fontSize: 11, lineHeight: 14, letterSpacing: 4, upperCase: true },
} as const satisfies Record<string, TextStyle>;

export type TypeVariant = keyof typeof Type;

// Scripts that Poppins does not cover (or covers badly): these fall to the platform font.
const PLATFORM_FONT_LANGUAGES = new Set(['ja', 'zh', 'ko', 'ar', 'ur', 'ru', 'el', 'th', 'bn', 'am', 'vi', 'ha']);
// Arabic script joins its letters; Devanagari, Bengali and Thai hang vowel signs on them.
const CURSIVE_LANGUAGES = new Set(['ar', 'ur', 'hi', 'bn', 'th']);

function primaryLanguage(locale: string | null | undefined): string {
  if (!locale) return '';
  return (locale.split('-')[0] ?? '').toLowerCase();
}

/** The Poppins face for `weight`, or undefined where the locale's script needs the platform font. */
export function fontFamilyFor(weight: FontWeight, locale: string | null | undefined): FontFace | undefined {
  return PLATFORM_FONT_LANGUAGES.has(primaryLanguage(locale)) ? undefined : Fonts[weight];
}

/** Joined scripts break apart when letters are spaced, so these get no letter spacing. */
export function isCursiveScript(locale: string | null | undefined): boolean {
  return CURSIVE_LANGUAGES.has(primaryLanguage(locale));
}
