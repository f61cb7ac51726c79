import type { CombinedGroup, CombinedMember } from '../api/circles.ts';
import type { CircleListRow } from './CircleListSheet.tsx';

/**
 * The circle a press on a person starts the chat through without asking: the member's own
 * among the person's circles, else the only one; null when the member must choose.
 */
export function directCircleOf(person: Pick<CombinedMember, 'circles'>): string | null {
  const own = person.circles.find((circle) => circle.own);
  if (own) return own.id;
  return person.circles.length === 1 ? (person.circles[0]?.id ?? null) : null;
}

/** The choice of circles to reach a person through, each named as the group knows it. */
export function reachChoices(person: Pick<CombinedMember, 'circles'>, group: Pick<CombinedGroup, 'circles' | 'anchor'>): CircleListRow[] {
  return person.circles.map((entry) => {
    const known = group.circles.find((circle) => circle.id === entry.id);
    const name = known?.name ?? (group.anchor?.id === entry.id ? group.anchor.name : null) ?? entry.name;
    return { id: entry.id, name, imageUrl: known?.imageUrl ?? null, own: entry.own };
  });
}
