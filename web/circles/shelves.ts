import type { Circle, CombinedGroup } from '../api/circles.ts';
import { SHELF_ORDER, shelfOf, type Shelf } from './circleModel.ts';

export type ShelfEntry = { kind: 'circle'; circle: Circle } | { kind: 'group'; group: CombinedGroup };

export interface ShelfRow {
  shelf: Shelf;
  entries: ShelfEntry[];
}

/**
 * The tab's shelves: each circle not shown inside a combined group on its type's shelf, in
 * list order, then the groups (network groups among the communities, the others with the
 * member's people) in the order they came. Empty shelves are left out.
 */
export function shelveCircles(items: readonly Circle[], absorbedIds: ReadonlySet<string>, combined: readonly CombinedGroup[]): ShelfRow[] {
  const byShelf = new Map<Shelf, ShelfEntry[]>(SHELF_ORDER.map((shelf) => [shelf, []]));
  for (const circle of items) {
    if (!absorbedIds.has(circle.id)) byShelf.get(shelfOf(circle))?.push({ kind: 'circle', circle });
  }
  for (const group of combined) {
    byShelf.get(group.type === 'Network' ? 'communities' : 'personal')?.push({ kind: 'group', group });
  }
  return SHELF_ORDER.flatMap((shelf) => {
    const entries = byShelf.get(shelf) ?? [];
    return entries.length === 0 ? [] : [{ shelf, entries }];
  });
}
