import { Palette, type PaletteName } from './theme/tokens.ts';

// A weak bond drains a colour towards grey; a strong one brightens it towards its partner.

const GREYABLE: readonly PaletteName[] = ['forest', 'green', 'berry', 'magenta', 'magentaGlow', 'amber', 'gold', 'pine', 'cyan', 'void'];

const BRIGHT_PARTNER: Partial<Record<string, string>> = {
  [Palette.forest]: Palette.green,
  [Palette.berry]: Palette.magenta,
  [Palette.magenta]: Palette.magentaGlow,
  [Palette.amber]: Palette.gold,
  [Palette.pine]: Palette.cyan,
};

type Rgb = [number, number, number];

export function parseHex(colour: string): Rgb | null {
  const match = /^#([0-9a-f]{6})$/i.exec(colour.trim());
  if (!match) return null;
  const n = parseInt(match[1] as string, 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

const hex2 = (v: number) => Math.round(Math.min(255, Math.max(0, v))).toString(16).padStart(2, '0');
export const toHex = ([r, g, b]: Rgb) => `#${hex2(r)}${hex2(g)}${hex2(b)}`;

/** Linear mix in RGB from `from` (t = 0) to `to` (t = 1). */
export function mixColour(from: string, to: string, t: number): string {
  const a = parseHex(from);
  const b = parseHex(to);
  if (!a || !b) return t < 0.5 ? from : to;
  const k = Math.min(1, Math.max(0, t));
  return toHex([a[0] + (b[0] - a[0]) * k, a[1] + (b[1] - a[1]) * k, a[2] + (b[2] - a[2]) * k]);
}

const normal = (colour: string) => colour.trim().toUpperCase();

/** The palette colour's grey (its luminance, never darker than 122), or null for any other colour. */
export function greyOf(colour: string): string | null {
  const isPalette = GREYABLE.some((name) => Palette[name] === normal(colour));
  const rgb = parseHex(colour);
  if (!isPalette || !rgb) return null;
  const l = Math.max(122, Math.round(0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]));
  return toHex([l, l, l]);
}

export function bondColour(valence: number, colour: string): string {
  const v = Math.min(1.5, Math.max(0, Number.isFinite(valence) ? valence : 1));
  if (v < 1) {
    const grey = greyOf(colour);
    return grey ? mixColour(grey, colour, v) : colour;
  }
  if (v === 1) return colour;
  const partner = BRIGHT_PARTNER[normal(colour)];
  return partner ? mixColour(colour, partner, (v - 1) / 0.5) : colour;
}
