import { useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as ReactPointerEvent } from 'react';
import { LOCALE_NAMES, PRODUCT_NAMES, useTranslation, type LocaleCode } from '../i18n/index.ts';
import { getArousal } from '../organism/arousal.ts';
import { useReducedMotion } from '../organism/haptics.ts';
import { PLATFORM_FONT_STACK } from './theme/cssVariables.ts';
import { sharesStripLocale, stripFontFamily } from './theme/stripFaces.ts';
import { fontFamilyFor, Palette } from './theme/tokens.ts';
import {
  dragPhase,
  flingVelocity,
  frameSeconds,
  initialVelocity,
  marqueeOrder,
  releaseSpeed,
  restMs,
  stepMotion,
  wrapPhase,
  type MarqueeMotion,
} from './marquee.ts';
import styles from './LanguageMarquee.module.css';

export interface LanguageMarqueeProps {
  /** Told after the locale has been set, with whether the page must reload for the new direction. */
  onPick?: (code: LocaleCode, needsRestart: boolean) => void;
}

/** Movement below this is still a tap on an entry, not a drag of the row. */
const DRAG_SLOP = 6;
/** Pointer samples kept for the release speed. */
const SAMPLE_WINDOW_MS = 100;
/** Where a keyboard-focused entry is brought to, from the strip's start. */
const FOCUS_INSET = 16;

interface EntriesProps {
  order: readonly LocaleCode[];
  current: LocaleCode;
  onPick: (code: LocaleCode) => void;
  /** The second copy only repeats the first for the eye. */
  hidden?: boolean;
  onEntryFocus?: (node: HTMLElement) => void;
}

/**
 * What an entry shows: the product's name in its language, and over it, while the pointer rests
 * on the entry or the keyboard is on it, the language's own name (which is also its label).
 */
function Names({ code }: { code: LocaleCode }) {
  return (
    <>
      <span className={styles.product}>{PRODUCT_NAMES[code]}</span>
      <span className={styles.language} aria-hidden="true">
        {LOCALE_NAMES[code]}
      </span>
    </>
  );
}

function Entries({ order, current, onPick, hidden = false, onEntryFocus }: EntriesProps) {
  return order.map((code, i) => {
    const style = { fontFamily: stripFontFamily(code, fontFamilyFor('semibold', code), PLATFORM_FONT_STACK), color: code === current ? Palette.magenta : Palette.forest };
    const className = sharesStripLocale(code) ? `${styles.entry} ${styles.sharedLocale}` : styles.entry;
    if (code === current) {
      return (
        <span key={`${code}-${i}`} className={className} style={style} lang={code} aria-label={LOCALE_NAMES[code]} aria-current="true" data-selected="true">
          <Names code={code} />
        </span>
      );
    }
    return (
      <button
        key={`${code}-${i}`}
        type="button"
        className={className}
        style={style}
        lang={code}
        aria-label={LOCALE_NAMES[code]}
        tabIndex={hidden ? -1 : undefined}
        onClick={() => onPick(code)}
        onFocus={(event) => {
          if (event.currentTarget.matches(':focus-visible')) onEntryFocus?.(event.currentTarget);
        }}
      >
        <Names code={code} />
      </button>
    );
  });
}

interface Drag {
  pointerId: number;
  startX: number;
  lastX: number;
  dragging: boolean;
  samples: { x: number; t: number }[];
}

/** The endless strip of language names at the top of the welcome screen; a tap picks one. */
export function LanguageMarquee({ onPick }: LanguageMarqueeProps) {
  const { locale, deviceLocale, setLocale } = useTranslation();
  const reduced = useReducedMotion();
  const order = useMemo(() => marqueeOrder(deviceLocale, locale), [deviceLocale, locale]);

  const pick = (code: LocaleCode) => {
    void setLocale(code).then(({ needsRestart }) => onPick?.(code, needsRestart));
  };

  if (reduced) {
    return (
      <div className={styles.scroller} role="group" aria-label={LOCALE_NAMES[locale]}>
        <Entries order={order} current={locale} onPick={pick} />
      </div>
    );
  }
  return <RunningRow order={order} current={locale} onPick={pick} />;
}

/** Where `node` starts along the reading direction, from the start of `copy`. */
function startWithin(node: HTMLElement, copy: HTMLElement, rtl: boolean): number {
  const a = node.getBoundingClientRect();
  const b = copy.getBoundingClientRect();
  return rtl ? b.right - a.right : a.left - b.left;
}

function RunningRow({ order, current, onPick }: { order: readonly LocaleCode[]; current: LocaleCode; onPick: (code: LocaleCode) => void }) {
  const viewport = useRef<HTMLDivElement>(null);
  const track = useRef<HTMLDivElement>(null);
  const firstCopy = useRef<HTMLDivElement>(null);
  const secondCopy = useRef<HTMLDivElement>(null);
  const period = useRef(0);
  // Right to left the copies run leftwards from the strip's right edge, so the track moves right.
  const rtl = useRef(false);
  const motion = useRef<MarqueeMotion>({ phase: 0, velocity: 0 });
  const shown = useRef<number | null>(null);
  const held = useRef(false);
  const focusHold = useRef(false);
  // The mouse resting on the strip stops it, so that the entry under it stays there to be pressed.
  const hoverHold = useRef(false);
  /** Runs the frame loop again after it stopped for a resting pointer or the keyboard. */
  const wake = useRef(() => {});
  const drag = useRef<Drag | null>(null);
  const suppressClick = useRef(false);
  const [holding, setHolding] = useState(false);

  // The track moves in whole device pixels and is written only when that changes: at the
  // cruising speed most frames would move it by less than a pixel, and each write costs a
  // frame of the compositor.
  const paint = () => {
    const node = track.current;
    if (!node) return;
    const ratio = window.devicePixelRatio || 1;
    const offset = Math.round(motion.current.phase * period.current * ratio) / ratio;
    const x = rtl.current ? offset : -offset;
    if (x === shown.current) return;
    shown.current = x;
    node.style.transform = `translate3d(${x}px, 0, 0)`;
  };

  useLayoutEffect(() => {
    const first = firstCopy.current;
    const second = secondCopy.current;
    if (!first || !second) return undefined;
    const measure = () => {
      const known = period.current > 0;
      rtl.current = getComputedStyle(viewport.current ?? first).direction === 'rtl';
      // The distance between the starts of the two copies, whichever side the second is on.
      period.current = Math.abs(startWithin(second, first, rtl.current));
      if (!known && period.current > 0) motion.current.velocity = initialVelocity(period.current);
      shown.current = null;
      paint();
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(second);
    return () => observer.disconnect();
  }, [order]);

  // A frame each display refresh only while the row eases or is held. While it cruises it
  // moves a whole pixel at a time, and a timer wakes it for each step instead: every frame in
  // between would repaint the window for a row drawn where it was, and any frame asked for keeps
  // the engine's frame clock ticking at the display's rate. A hidden page gets no timer; its
  // frames wait until it shows again.
  useEffect(() => {
    if (typeof requestAnimationFrame !== 'function') return undefined;
    let last: number | null = null;
    let rested = 0;
    let id = 0;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let stopped = false;
    const step = (now: number) => {
      const elapsed = frameSeconds(last === null ? null : now - last, rested);
      last = now;
      const holding = held.current || focusHold.current || hoverHold.current;
      motion.current = stepMotion(motion.current, elapsed, period.current, getArousal(), holding);
      paint();
      // Standing still for the pointer or the keyboard, it asks for no frame until they go (a drag
      // moves the row itself, between frames that keep the elapsed time short).
      if (holding && !held.current) {
        stopped = true;
        last = null;
        return;
      }
      rested = holding || document.hidden ? 0 : restMs(motion.current, period.current, getArousal(), window.devicePixelRatio || 1);
      if (rested > 0) {
        timer = setTimeout(() => {
          timer = undefined;
          // Hidden since: the next step waits for a frame, which comes once the page shows.
          if (document.hidden) id = requestAnimationFrame(step);
          else step(performance.now());
        }, rested);
      } else {
        id = requestAnimationFrame(step);
      }
    };
    id = requestAnimationFrame(step);
    wake.current = () => {
      if (!stopped || held.current || focusHold.current || hoverHold.current) return;
      stopped = false;
      id = requestAnimationFrame(step);
    };
    // Whether the mouse is on the strip, from each element it comes over: the strip hears no leave
    // once the entry under the pointer was replaced (a pick reorders the row). A page hidden with
    // the mouse on it may hear nothing more at all.
    const onOver = (event: PointerEvent) => {
      if (event.pointerType !== 'mouse') return;
      const over = viewport.current?.contains(event.target as Node) ?? false;
      if (over === hoverHold.current) return;
      hoverHold.current = over;
      wake.current();
    };
    const onVisibility = () => {
      if (!document.hidden) return;
      hoverHold.current = false;
      wake.current();
    };
    document.addEventListener('pointerover', onOver);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      document.removeEventListener('pointerover', onOver);
      document.removeEventListener('visibilitychange', onVisibility);
      wake.current = () => {};
      cancelAnimationFrame(id);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, []);

  /** Pointer movement along the reading direction: the row follows the finger either way. */
  const along = (dx: number) => (rtl.current ? -dx : dx);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.pointerType === 'mouse' && event.button !== 0) return;
    held.current = true;
    suppressClick.current = false;
    setHolding(true);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, lastX: event.clientX, dragging: false, samples: [{ x: event.clientX, t: event.timeStamp }] };
  };
  const onPointerMove = (event: ReactPointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    if (!d.dragging && Math.abs(event.clientX - d.startX) >= DRAG_SLOP) {
      d.dragging = true;
      // Captured only once it is a drag, so that a plain tap still lands on its entry.
      event.currentTarget.setPointerCapture?.(event.pointerId);
    }
    if (!d.dragging) return;
    motion.current = { ...motion.current, phase: dragPhase(motion.current.phase, along(event.clientX - d.lastX), period.current) };
    d.lastX = event.clientX;
    d.samples.push({ x: event.clientX, t: event.timeStamp });
    d.samples = d.samples.filter((s) => event.timeStamp - s.t <= SAMPLE_WINDOW_MS);
    paint();
  };
  const endDrag = (event: Pick<PointerEvent, 'pointerId' | 'pointerType' | 'clientX' | 'clientY' | 'timeStamp'>) => {
    const d = drag.current;
    if (!d || d.pointerId !== event.pointerId) return;
    drag.current = null;
    held.current = false;
    setHolding(false);
    if (d.dragging) {
      suppressClick.current = true;
      d.samples.push({ x: event.clientX, t: event.timeStamp });
      // A mouse let go on the strip rests on it: the row stays where it was let go and starts
      // again from standing once the mouse leaves (a throw kept until then would fly off then).
      const box = viewport.current?.getBoundingClientRect();
      const resting =
        event.pointerType === 'mouse' && box !== undefined && event.clientX >= box.left && event.clientX < box.right && event.clientY >= box.top && event.clientY < box.bottom;
      motion.current = { ...motion.current, velocity: resting ? 0 : flingVelocity(along(releaseSpeed(d.samples, SAMPLE_WINDOW_MS)), period.current) };
    }
    wake.current();
  };

  // A press let go off the strip without a drag (nothing captured the pointer) ends there too:
  // the strip would otherwise stand still until the next press on it.
  const endDragRef = useRef(endDrag);
  endDragRef.current = endDrag;
  useEffect(() => {
    if (!holding) return undefined;
    const end = (event: PointerEvent) => endDragRef.current(event);
    window.addEventListener('pointerup', end);
    window.addEventListener('pointercancel', end);
    return () => {
      window.removeEventListener('pointerup', end);
      window.removeEventListener('pointercancel', end);
    };
  }, [holding]);

  const bringIntoView = (node: HTMLElement) => {
    focusHold.current = true;
    const copy = firstCopy.current;
    if (period.current > 0 && copy) motion.current = { ...motion.current, phase: wrapPhase((startWithin(node, copy, rtl.current) - FOCUS_INSET) / period.current) };
    paint();
  };

  const copies = (
    <>
      <div className={styles.copy} ref={firstCopy}>
        <Entries order={order} current={current} onPick={onPick} onEntryFocus={bringIntoView} />
      </div>
      <div className={styles.copy} ref={secondCopy} aria-hidden="true">
        <Entries order={order} current={current} onPick={onPick} hidden />
      </div>
    </>
  );

  return (
    <div
      ref={viewport}
      className={[styles.viewport, holding ? styles.holding : ''].filter(Boolean).join(' ')}
      role="group"
      aria-label={LOCALE_NAMES[current]}
      // Out of the window the mouse comes over no other element of the page.
      onPointerLeave={(event) => {
        if (event.pointerType !== 'mouse') return;
        hoverHold.current = false;
        wake.current();
      }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={endDrag}
      onPointerCancel={endDrag}
      onClickCapture={(event) => {
        if (!suppressClick.current) return;
        suppressClick.current = false;
        event.preventDefault();
        event.stopPropagation();
      }}
      onBlur={(event) => {
        if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
        focusHold.current = false;
        wake.current();
      }}
    >
      <div className={styles.track} ref={track}>
        {copies}
      </div>
    </div>
  );
}
