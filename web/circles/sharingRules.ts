import type { CircleSharing, SharingLevel } from '../api/circles.ts';

export const LEVELS: readonly SharingLevel[] = ['Everyone', 'Connections', 'Nobody'];

export function levelKey(level: SharingLevel | string): string {
  return `app.sharing.levels.${level.charAt(0).toLowerCase()}${level.slice(1)}`;
}

/**
 * Which of the member's own rows a circle offers: the visibility choice when the member
 * chooses among more than one level, location and chat while anyone may see them at all.
 */
export function sharingRows(sharing: CircleSharing | undefined): { visibility: boolean; locationAndChat: boolean } {
  if (!sharing) return { visibility: false, locationAndChat: false };
  return {
    visibility: sharing.regime === 'ChosenByMember' && (sharing.choices?.length ?? 0) > 1,
    locationAndChat: sharing.myLevel !== 'Nobody',
  };
}

/** The offered levels after a press on one: toggled, in the fixed order; the last one stays. */
export function toggledOffer(offered: readonly SharingLevel[], level: SharingLevel): SharingLevel[] {
  const has = offered.includes(level);
  if (has && offered.length === 1) return [...offered];
  return LEVELS.filter((l) => (l === level ? !has : offered.includes(l)));
}

/** Whether the connecting switch reads on: the member's own choice, else the circle's, else on. */
export function connectingOn(circle: { myAllowConnecting?: boolean; allowConnecting?: boolean }): boolean {
  return circle.myAllowConnecting ?? circle.allowConnecting ?? true;
}
