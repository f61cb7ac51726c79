import type { LocationSuggestion } from '../api/circles.ts';

/**
 * SLOT: where the circle detail offers a non-member the location-join card of a suggestion
 * for this circle. Renders nothing until the card is mounted here.
 */
export function LocationJoinSlot(_props: { suggestion: LocationSuggestion }) {
  return null;
}
