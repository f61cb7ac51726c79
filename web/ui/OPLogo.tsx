import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore, type CSSProperties } from 'react';
import { AnimatedValue, easeOutCubic, easeOutExpo, type AnimatedValue as Value } from '../platform/animation.ts';
import { Palette } from './theme/tokens.ts';
import { arousal, arousedDepth } from '../organism/arousal.ts';
import { valence } from '../organism/bond.ts';
import { bondColour, mixColour } from './bondColour.ts';
import { ENVELOPE, envelopeFor, subscribe, type Beat } from '../organism/heartbeat.ts';
import {
  CIRCLES_TRANSFORM,
  CORE,
  DEVANAGARI,
  DEVANAGARI_ARC,
  GHOSTS,
  ORBIT,
  ORBIT_TRANSFORM,
  RING_CENTRE,
  RINGS,
  VIEW_BOX,
  WIDE_SHIFT,
  WIDE_VIEW_BOX,
  WORDMARK,
} from './logoArt.ts';

export interface LogoColours {
  ghosts: string;
  glyphs: string;
  arc: string;
  rings: string;
  orbit: string;
  core: string;
  ringScale: number;
}

/** What each animated part of the logo shows for beat b, arousal a and bond v. */
export function logoColours(b: number, a: number, v: number): LogoColours {
  const ringTarget = mixColour(bondColour(v, Palette.berry), Palette.void, a);
  return {
    ghosts: mixColour(Palette.cosmic, Palette.indigo, b * arousedDepth(0.3, a)),
    glyphs: mixColour(Palette.cosmic, Palette.indigo, b),
    arc: mixColour(Palette.cosmic, Palette.indigo, b),
    rings: mixColour(bondColour(v, Palette.magenta), ringTarget, b),
    orbit: mixColour(bondColour(v, Palette.forest), bondColour(v, Palette.green), b),
    core: mixColour(bondColour(v, Palette.amber), bondColour(v, Palette.gold), b),
    ringScale: 1 + b * (0.018 + a * (0.2 - 0.018)),
  };
}

/** Wide boxes of a small logo put the mark beside the wordmark. */
export function isWideLayout(width: number, height: number): boolean {
  if (width <= 0 || height <= 0) return false;
  const s = 0.486 * Math.min(height, width / 0.99);
  return width >= 1.68 * height && s < 150;
}

function useValue(value: Value): number {
  return useSyncExternalStore(
    (onChange) => value.subscribe(onChange),
    () => value.get(),
  );
}

async function pulse(b: AnimatedValue, beat: Beat): Promise<void> {
  const { peak, decayMs } = envelopeFor(beat);
  if (!(await b.timing(peak, ENVELOPE.attackMs, easeOutCubic))) return;
  await new Promise((resolve) => setTimeout(resolve, ENVELOPE.holdMs));
  await b.timing(0, decayMs, easeOutExpo);
}

export interface OPLogoProps {
  style?: CSSProperties;
  animated?: boolean;
  onPress?: () => void;
  /** The accessible name when the logo is a button. */
  label?: string;
}

const FONT = '"Poppins-ExtraBold", system-ui, sans-serif';
const GLYPH_FONT = '"Poppins-SemiBold", system-ui, sans-serif';

export function OPLogo({ style, animated = true, onPress, label = 'Orvantance Pellit' }: OPLogoProps) {
  const box = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const beatRef = useRef<AnimatedValue | null>(null);
  beatRef.current ??= new AnimatedValue(0);
  const beat = beatRef.current;
  const b = useValue(beat);
  const a = useValue(arousal);
  const v = useValue(valence);

  useLayoutEffect(() => {
    const node = box.current;
    if (!node || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(([entry]) => {
      if (!entry) return;
      const { width, height } = entry.contentRect;
      if (height === 0) return;
      setSize((prev) =>
        Math.abs(prev.width - width) <= 0.5 && Math.abs(prev.height - height) <= 0.5 ? prev : { width, height },
      );
    });
    observer.observe(node);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    if (!animated) return undefined;
    const off = subscribe((event) => void pulse(beat, event));
    return () => {
      off();
      beat.stop();
    };
  }, [animated, beat]);

  const wide = isWideLayout(size.width, size.height);
  const colours = logoColours(b, a, v);
  const view = wide ? WIDE_VIEW_BOX : VIEW_BOX;
  const shift = (p: { x: number; y: number }) => (wide ? `translate(${p.x} ${p.y})` : undefined);
  const scale = `translate(${RING_CENTRE.x} ${RING_CENTRE.y}) scale(${colours.ringScale}) translate(${-RING_CENTRE.x} ${-RING_CENTRE.y})`;

  const picture = (
    <svg direction="ltr" style={{ direction: 'ltr' }} viewBox={`0 0 ${view.width} ${view.height}`} preserveAspectRatio="xMidYMid meet" width="100%" height="100%" aria-hidden="true">
      {wide ? null : (
        <g fill={colours.ghosts} fontFamily={FONT} fontSize={900} textAnchor="middle" opacity={0.9}>
          {GHOSTS.map((g) => (
            <text key={g.text} x={g.x} y={g.y}>
              {g.text}
            </text>
          ))}
        </g>
      )}
      <g transform={shift(WIDE_SHIFT.mark)}>
        <g transform={scale}>
          <g transform={CIRCLES_TRANSFORM}>
            <g fill={colours.rings}>
              {RINGS.map((d) => (
                <path key={d} d={d} />
              ))}
            </g>
            <path d={ORBIT} fill={colours.orbit} fillRule="evenodd" transform={ORBIT_TRANSFORM} />
            <path d={CORE} fill={colours.core} />
          </g>
        </g>
        <g fill={colours.glyphs} fontFamily={GLYPH_FONT} fontSize={64} textAnchor="middle">
          {DEVANAGARI.map((g) => (
            <text key={g.text} x={g.x} y={g.y} transform={`rotate(${g.rotate} ${g.x} ${g.y})`}>
              {g.text}
            </text>
          ))}
        </g>
        <path d={DEVANAGARI_ARC} fill="none" stroke={colours.arc} strokeWidth={14} strokeLinecap="round" />
      </g>
      <g fill={colours.rings} fontFamily={FONT} fontSize={wide ? 100 : 124} letterSpacing={-2}>
        {WORDMARK.map((line, i) => (
          <text
            key={line.text}
            x={wide ? line.wide.x : line.x}
            y={line.y}
            textAnchor={wide ? line.wide.anchor : 'middle'}
            transform={shift(i === 0 ? WIDE_SHIFT.wordmarkLine1 : WIDE_SHIFT.wordmarkLine2)}
          >
            {line.text}
          </text>
        ))}
      </g>
    </svg>
  );

  const boxStyle: CSSProperties = { display: 'flex', minHeight: 0, minWidth: 0, ...style };
  if (onPress) {
    return (
      <div ref={box} style={boxStyle}>
        <button
          type="button"
          aria-label={label}
          onClick={onPress}
          style={{ all: 'unset', cursor: 'pointer', display: 'flex', flex: 1, minWidth: 0, minHeight: 0 }}
        >
          {picture}
        </button>
      </div>
    );
  }
  return (
    <div ref={box} style={boxStyle} role="img" aria-label={label}>
      {picture}
    </div>
  );
}
