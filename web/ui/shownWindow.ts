import { useState } from 'react';

export interface ShownWindow<T> {
  /** The rows to draw: the first ones, as many as the window holds (null while the list is). */
  shown: readonly T[] | null;
  /** Rows of the list past the window. */
  hidden: number;
  /** Widens the window by one step. */
  more(): void;
}

/**
 * The start of a list that is drawn, one step of rows at first and a step more each time
 * the member asks. A list holds what the backend sent, and that may be any number of rows:
 * drawing them all at once would stall the page. A change of `resetKey` (another filter)
 * starts again at one step.
 */
export function useShownWindow<T>(items: readonly T[] | null, step: number, resetKey?: unknown): ShownWindow<T> {
  const [size, setSize] = useState(step);
  const [key, setKey] = useState(resetKey);
  let windowSize = size;
  if (!Object.is(key, resetKey)) {
    setKey(resetKey);
    setSize(step);
    windowSize = step;
  }
  return {
    shown: items === null ? null : items.length > windowSize ? items.slice(0, windowSize) : items,
    hidden: items === null ? 0 : Math.max(0, items.length - windowSize),
    more: () => setSize((current) => current + step),
  };
}

export interface ShownGroups<G> {
  /** The groups with the rows to draw, in order; a group left without rows is left out. */
  groups: G[];
  hidden: number;
  more(): void;
}

/**
 * The same window over a list drawn in groups (sections, shelves): the first rows in the order
 * the groups show them.
 */
export function useShownGroups<G, T>(
  groups: readonly G[],
  rowsOf: (group: G) => readonly T[],
  withRows: (group: G, rows: T[]) => G,
  step: number,
): ShownGroups<G> {
  const window = useShownWindow(groups.flatMap(rowsOf), step);
  let left = window.shown?.length ?? 0;
  const shown = groups.flatMap((group) => {
    const rows = rowsOf(group).slice(0, left);
    left -= rows.length;
    return rows.length > 0 ? [withRows(group, rows)] : [];
  });
  return { groups: shown, hidden: window.hidden, more: window.more };
}
