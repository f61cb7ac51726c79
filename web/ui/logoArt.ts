// The logo's artwork, in the coordinates of its 1024 x 1034 view box. The mark is a set of
// concentric ring segments round a core with a tilted orbit; the Devanagari glyphs sit on
// an arc above it; the wordmark runs on two lines below.

export const VIEW_BOX = { width: 1024, height: 1034 } as const;
export const WIDE_VIEW_BOX = { width: 1736.46, height: 597 } as const;
export const CIRCLES_TRANSFORM = 'translate(512 439.84) scale(0.92) translate(-512 -360)';
export const RING_CENTRE = { x: 512, y: 439.84 } as const;
export const WIDE_SHIFT = {
  mark: { x: 354.89, y: -94.1 },
  wordmarkLine1: { x: -244.17, y: -468.28 },
  wordmarkLine2: { x: 856.8, y: -551.26 },
} as const;

const C = { x: 512, y: 360 };

function polar(r: number, deg: number): string {
  const a = (deg * Math.PI) / 180;
  return `${(C.x + r * Math.cos(a)).toFixed(2)} ${(C.y + r * Math.sin(a)).toFixed(2)}`;
}

// A filled ring segment between two radii, from one angle to another (clockwise, degrees).
function ringSegment(inner: number, outer: number, from: number, to: number): string {
  const large = (to - from + 360) % 360 > 180 ? 1 : 0;
  return [
    `M${polar(outer, from)}`,
    `A${outer} ${outer} 0 ${large} 1 ${polar(outer, to)}`,
    `L${polar(inner, to)}`,
    `A${inner} ${inner} 0 ${large} 0 ${polar(inner, from)}`,
    'Z',
  ].join(' ');
}

// Eight rings, each open where the one inside it is closed, so the mark reads as a spiral.
export const RINGS: readonly string[] = Array.from({ length: 8 }, (_, i) => {
  const outer = 250 - i * 26;
  const gapAt = -90 + i * 45;
  return ringSegment(outer - 14, outer, gapAt + 24, gapAt + 336);
});

// A tilted ellipse band round the core.
export const ORBIT = (() => {
  const rx = 150;
  const ry = 52;
  const t = 12;
  const ellipse = (a: number, b: number, sweep: number) =>
    `M${C.x - a} ${C.y} A${a} ${b} 0 1 ${sweep} ${C.x + a} ${C.y} A${a} ${b} 0 1 ${sweep} ${C.x - a} ${C.y} Z`;
  return `${ellipse(rx, ry, 1)} ${ellipse(rx - t, ry - t, 0)}`;
})();
export const ORBIT_TRANSFORM = `rotate(-28 ${C.x} ${C.y})`;

export const CORE = `M${C.x - 46} ${C.y} A46 46 0 1 1 ${C.x + 46} ${C.y} A46 46 0 1 1 ${C.x - 46} ${C.y} Z`;

export const DEVANAGARI_ARC = 'M298.41 176.93 A338.73 338.73 0 0 1 725.51 176.87';

// Glyphs set along the arc, spelling the product's first name; each placed and turned to the arc.
export const DEVANAGARI: readonly { text: string; x: number; y: number; rotate: number }[] = [
  { text: 'ओ', x: 330, y: 128, rotate: -24 },
  { text: 'र्वां', x: 420, y: 84, rotate: -11 },
  { text: 'ट', x: 512, y: 70, rotate: 0 },
  { text: 'न्', x: 604, y: 84, rotate: 11 },
  { text: 'स', x: 694, y: 128, rotate: 24 },
];

// Centred under the mark in the square layout; in the wide one the first line ends just
// before the shifted mark and the second starts just after it.
export const WORDMARK = [
  { text: 'Orvantance', x: 512, y: 840, wide: { x: 860, anchor: 'end' } },
  { text: 'Pellit', x: 512, y: 960, wide: { x: 255, anchor: 'start' } },
] as const;

export const GHOSTS = [
  { text: 'O', x: 250, y: 760 },
  { text: 'P', x: 790, y: 760 },
] as const;
