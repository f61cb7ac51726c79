import { useEffect, type RefObject } from 'react';

/*
 * Modal layers: while one is open the keyboard stays inside it and the page behind it is
 * inert (no focus, no clicks, hidden from assistive technology). Every modal sheet of the
 * client opens through `useModalLayer`, so layers stack: only the topmost one is live.
 */

const FOCUSABLE = [
  'a[href]',
  'area[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  'iframe',
  '[contenteditable=""]',
  '[contenteditable="true"]',
  '[tabindex]',
].join(',');

interface Layer {
  root: HTMLElement;
  /** Where the focus was before the layer opened; it goes back there when the layer closes. */
  returnTo: Element | null;
  /** The member works it from the keyboard: opened from a focus ring, and the last press a key, not the pointer. */
  keyboard: boolean;
  /** Stays above the layers opened after it (an incoming call over any sheet). */
  onTop: boolean;
  /**
   * Where the focus goes into the layer: its first control, or, for a layer that opened by
   * itself, this element (the sheet), so that a key meant for what had the focus presses nothing.
   */
  entry: HTMLElement | null;
}

/** The element has the focus with its ring shown, as after a Tab press. */
function hasKeyboardFocus(element: Element | null): boolean {
  try {
    return element instanceof HTMLElement && element.matches(':focus-visible');
  } catch {
    // An engine that does not know the pseudo-class.
    return false;
  }
}

/**
 * Moves the focus for the member. With `keyboard` the ring is drawn as for a Tab press: the
 * script's focus() alone leaves it off in WebKit, even right after a key.
 */
function moveFocus(element: HTMLElement, keyboard: boolean): void {
  element.focus(keyboard ? ({ focusVisible: true } as FocusOptions) : undefined);
}

const layers: Layer[] = [];
// The page's elements this module made inert, so that closing gives back only what it took.
const madeInert = new Set<Element>();

/** Not laid out away (display: none, a hidden ancestor): such an element takes no focus. */
function rendered(element: HTMLElement): boolean {
  return typeof element.checkVisibility === 'function' ? element.checkVisibility() : true;
}

/** The elements inside `root` that Tab can reach, in document order. */
export function focusableIn(root: HTMLElement): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.hidden && element.closest('[inert]') === null && rendered(element),
  );
}

/** The branch of the page (a child of the body) that holds `element`. */
function branchOf(element: Element): Element | null {
  let current: Element | null = element;
  while (current !== null && current.parentElement !== document.body) current = current.parentElement;
  return current;
}

/** Makes everything but the topmost layer inert, and gives back what no layer needs any more. */
function settleInertness(): void {
  const top = layers.at(-1);
  const keep = top ? branchOf(top.root) : null;
  for (const element of [...madeInert]) {
    if (top && element !== keep && element.isConnected) continue;
    element.removeAttribute('inert');
    madeInert.delete(element);
  }
  if (!top) return;
  for (const element of document.body.children) {
    if (element === keep || element.hasAttribute('inert')) continue;
    element.setAttribute('inert', '');
    madeInert.add(element);
  }
}

function topLayer(): Layer | undefined {
  return layers.at(-1);
}

/** Where the focus goes on entering the layer: its entry, else its first control, else itself. */
function focusInto(layer: Layer, keyboard: boolean): void {
  if (layer.entry !== null && layer.root.contains(layer.entry)) {
    moveFocus(layer.entry, keyboard);
    return;
  }
  const [first] = focusableIn(layer.root);
  moveFocus(first ?? layer.root, keyboard);
}

function onPointerDown(): void {
  const layer = topLayer();
  if (layer) layer.keyboard = false;
}

function onKeyDown(event: KeyboardEvent): void {
  const layer = topLayer();
  if (layer) layer.keyboard = true;
  if (!layer || event.key !== 'Tab') return;
  const reachable = focusableIn(layer.root);
  const active = document.activeElement;
  event.preventDefault();
  if (reachable.length === 0) {
    focusInto(layer, true);
    return;
  }
  const at = active instanceof HTMLElement ? reachable.indexOf(active) : -1;
  // Round and round inside the layer, in either direction.
  const next = at === -1 ? (event.shiftKey ? reachable.length - 1 : 0) : (at + (event.shiftKey ? -1 : 1) + reachable.length) % reachable.length;
  const target = reachable[next];
  if (target) moveFocus(target, true);
}

function onFocusIn(event: FocusEvent): void {
  const layer = topLayer();
  if (!layer || !(event.target instanceof Node) || layer.root.contains(event.target)) return;
  // Focus that got out (a script, a click the engine let through) is taken back in.
  focusInto(layer, layer.keyboard);
}

function open(root: HTMLElement, onTop: boolean, entry: HTMLElement | null): Layer {
  const layer: Layer = { root, returnTo: document.activeElement, keyboard: hasKeyboardFocus(document.activeElement), onTop, entry };
  if (layers.length === 0) {
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('pointerdown', onPointerDown, true);
    document.addEventListener('focusin', onFocusIn, true);
  }
  // A layer opened while one on top is open goes beneath it, inert until that one closes.
  const firstOnTop = onTop ? -1 : layers.findIndex((other) => other.onTop);
  layers.splice(firstOnTop === -1 ? layers.length : firstOnTop, 0, layer);
  settleInertness();
  // Opened from the keyboard, the focus inside shows as keyboard focus too.
  if (topLayer() === layer && !root.contains(document.activeElement)) focusInto(layer, layer.keyboard);
  return layer;
}

/** The element is the root of the topmost layer: the one that hears the member (Escape included). */
export function isTopLayer(root: HTMLElement | null): boolean {
  return root !== null && topLayer()?.root === root;
}

function close(layer: Layer): void {
  const index = layers.indexOf(layer);
  if (index === -1) return;
  const wasTop = index === layers.length - 1;
  layers.splice(index, 1);
  // A layer that would give the focus back into this one (opened over it, or beneath it while
  // it stayed on top) gives it where this one would have: the element inside is going.
  for (const other of layers) if (other.returnTo !== null && layer.root.contains(other.returnTo)) other.returnTo = layer.returnTo;
  settleInertness();
  if (layers.length === 0) {
    document.removeEventListener('keydown', onKeyDown, true);
    document.removeEventListener('pointerdown', onPointerDown, true);
    document.removeEventListener('focusin', onFocusIn, true);
  }
  if (!wasTop) return;
  const below = topLayer();
  const back = layer.returnTo;
  // Closed from the keyboard (Escape, or Enter on a button of the layer), the ring comes back with the focus.
  // A layer that opened beneath this one meanwhile takes the focus, not what was focused before.
  if (back instanceof HTMLElement && back.isConnected && back.closest('[inert]') === null && (!below || below.root.contains(back))) moveFocus(back, layer.keyboard);
  else if (below) focusInto(below, layer.keyboard);
}

export interface ModalLayerOptions {
  /** Stays above every layer opened after it, which waits beneath it, inert, until it closes. */
  onTop?: boolean;
  /**
   * The element inside the layer that the focus goes to instead of its first control (it
   * should take focus itself, `tabIndex={-1}`): for a layer that opens by itself, not on the
   * member's press, whose buttons a key meant for something else must not press.
   */
  entry?: RefObject<HTMLElement | null>;
}

/**
 * Makes the element of `ref` a modal layer while `active`: the focus moves into it and Tab
 * and Shift+Tab go round inside it, the rest of the page is inert, and when it closes the
 * focus returns to where it was. The element should take focus itself (`tabIndex={-1}`)
 * for when it holds nothing focusable.
 */
export function useModalLayer(ref: RefObject<HTMLElement | null>, active: boolean, { onTop = false, entry }: ModalLayerOptions = {}): void {
  useEffect(() => {
    const root = ref.current;
    if (!active || root === null) return undefined;
    const layer = open(root, onTop, entry?.current ?? null);
    return () => close(layer);
  }, [ref, active, onTop, entry]);
}
