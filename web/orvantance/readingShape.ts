import type { EngineReading, ReadingItem, ReadingLayer } from '../api/orvantanceRecords.ts';

/** The layers of a reading that are shown, in this order; any other kind is left out. */
export const LAYER_ORDER = ['today', 'week', 'month', 'dates', 'general'] as const;
export type LayerKind = (typeof LAYER_ORDER)[number];

/** The focus groups in this order, after the group of items without a (known) focus. */
export const FOCUS_ORDER = ['family', 'friendship', 'work', 'chemistry'] as const;
export type FocusKind = (typeof FOCUS_ORDER)[number];

export interface FocusGroup {
  /** Null for the items without a focus of the four. */
  focus: FocusKind | null;
  items: ReadingItem[];
}

export interface ShapedLayer {
  kind: string;
  focuses: FocusGroup[];
  /** The items that are the same for everyone (the sky of the day, the week ...). */
  general: ReadingItem[];
}

const isFocus = (focus: string | null): focus is FocusKind => focus !== null && (FOCUS_ORDER as readonly string[]).includes(focus);

// Heaviest first; at equal weight undated items, then dated ones from the earliest day.
// Array.prototype.sort is stable, so anything else keeps the order the backend sent.
function byWeightAndDate(a: ReadingItem, b: ReadingItem): number {
  if (a.weight !== b.weight) return b.weight - a.weight;
  if (a.date === b.date) return 0;
  if (a.date === null) return -1;
  if (b.date === null) return 1;
  return a.date < b.date ? -1 : 1;
}

function ordered(items: readonly ReadingItem[]): ReadingItem[] {
  return [...items].sort(byWeightAndDate);
}

/** One layer as focus groups and items for everyone; null when nothing in it is shown. */
export function shapeLayer(layer: ReadingLayer): ShapedLayer | null {
  const items = ordered(layer.items);
  const general = items.filter((item) => !item.individual);
  const individual = items.filter((item) => item.individual);
  const groups: FocusGroup[] = [{ focus: null, items: individual.filter((item) => !isFocus(item.focus)) }];
  for (const focus of FOCUS_ORDER) groups.push({ focus, items: individual.filter((item) => item.focus === focus) });
  const focuses = groups.filter((group) => group.items.length > 0);
  if (focuses.length === 0 && general.length === 0) return null;
  return { kind: layer.kind, focuses, general };
}

/** The shown layers of a reading in their fixed order, layers of one kind merged. */
export function shapeReading(reading: Pick<EngineReading, 'layers'>): ShapedLayer[] {
  const shaped: ShapedLayer[] = [];
  for (const kind of LAYER_ORDER) {
    const items = reading.layers.filter((layer) => layer.kind === kind).flatMap((layer) => layer.items);
    if (items.length === 0) continue;
    const layer = shapeLayer({ kind, items });
    if (layer !== null) shaped.push(layer);
  }
  return shaped;
}
