// @vitest-environment node
import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { Colors, Palette } from '../ui/theme/tokens.ts';

const sheet = readFileSync(new URL('./widget-theme.css', import.meta.url), 'utf8');

describe('widget theme sheet', () => {
  const prop = (name: string) => new RegExp(`${name}:\\s*([^;]+);`).exec(sheet)?.[1];
  const hexAlpha = (rgba: string) => {
    const [r, g, b, a] = (rgba.match(/[\d.]+/g) ?? []).map(Number);
    const h = (n: number) => Math.round(n).toString(16).padStart(2, '0');
    return `#${h(r ?? 0)}${h(g ?? 0)}${h(b ?? 0)}${h((a ?? 1) * 255)}`;
  };

  it('carries the palette and the line and fill roles', () => {
    expect({
      void: prop('--op-void'),
      cosmic: prop('--op-cosmic'),
      indigo: prop('--op-indigo'),
      magenta: prop('--op-magenta'),
      starlight: prop('--op-starlight'),
      lilac: prop('--op-lilac'),
      cyan: prop('--op-cyan'),
      line: prop('--op-line'),
      lineStrong: prop('--op-line-strong'),
      fillSubtle: prop('--op-fill-subtle'),
      fillMuted: prop('--op-fill-muted'),
    }).toEqual({
      void: Palette.void.toLowerCase(),
      cosmic: Palette.cosmic.toLowerCase(),
      indigo: Palette.indigo.toLowerCase(),
      magenta: Palette.magenta.toLowerCase(),
      starlight: Palette.starlight.toLowerCase(),
      lilac: Palette.lilac.toLowerCase(),
      cyan: Palette.cyan.toLowerCase(),
      line: hexAlpha(Colors.line),
      lineStrong: hexAlpha(Colors.lineStrong),
      fillSubtle: hexAlpha(Colors.fillSubtle),
      fillMuted: hexAlpha(Colors.fillMuted),
    });
  });

  it('gives outgoing bubbles indigo, incoming cosmic, both starlight text', () => {
    expect(prop('--str-chat__chat-bg-outgoing')).toBe('var(--op-indigo)');
    expect(prop('--str-chat__chat-bg-incoming')).toBe('var(--op-cosmic)');
    expect(prop('--str-chat__chat-text-outgoing')).toBe('var(--op-starlight)');
    expect(prop('--str-chat__chat-text-incoming')).toBe('var(--op-starlight)');
  });

  it('sets only variables that the installed widget sheets read', () => {
    const library = ['stream-chat-react/dist/css/index.css', '@stream-io/video-react-sdk/dist/css/styles.css']
      .map((file) => readFileSync(new URL(`../../node_modules/${file}`, import.meta.url), 'utf8'))
      .join('\n');
    const known = new Set(library.match(/--str-(?:chat|video)__[a-z0-9-]+/g));
    const ours = [...new Set(sheet.match(/--str-(?:chat|video)__[a-z0-9-]+/g))];
    expect(ours.length).toBeGreaterThan(20);
    expect(ours.filter((name) => !known.has(name))).toEqual([]);
  });
});
