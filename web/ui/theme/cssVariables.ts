import { Colors, Fonts, Palette, Radius, Spacing, type ColorRole, type FontWeight, type PaletteName } from './tokens.ts';

// The kit's style sheets only ever say var(--op-...); this turns the token tables into
// those properties, so a token changes in tokens.ts alone.

const kebab = (name: string) => name.replace(/[A-Z]/g, (c) => `-${c.toLowerCase()}`);

export const colorVar = (role: ColorRole) => `var(--op-color-${kebab(role)})`;
export const paletteVar = (name: PaletteName) => `var(--op-palette-${kebab(name)})`;
export const fontVar = (weight: FontWeight) => `var(--op-font-${weight})`;

// After the face, the platform's sans-serif: used while the faces load or when they fail.
export const PLATFORM_FONT_STACK = 'system-ui, -apple-system, "Segoe UI", Roboto, "Noto Sans", sans-serif';

export function cssVariables(): Record<string, string> {
  const vars: Record<string, string> = {};
  for (const [name, value] of Object.entries(Palette)) vars[`--op-palette-${kebab(name)}`] = value;
  for (const [role, value] of Object.entries(Colors)) vars[`--op-color-${kebab(role)}`] = value;
  for (const [step, value] of Object.entries(Spacing)) vars[`--op-space-${step}`] = `${value}px`;
  for (const [size, value] of Object.entries(Radius)) vars[`--op-radius-${size}`] = `${value}px`;
  for (const [weight, face] of Object.entries(Fonts)) vars[`--op-font-${weight}`] = `"${face}", ${PLATFORM_FONT_STACK}`;
  vars['--op-font-platform'] = PLATFORM_FONT_STACK;
  return vars;
}

/** The base style sheet that the page shell writes into every page's head. */
export function baseStyleSheet(): string {
  const body = Object.entries(cssVariables())
    .map(([name, value]) => `${name}:${value};`)
    .join('');
  return `:root{${body}}`;
}
