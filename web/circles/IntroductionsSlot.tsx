import type { Circle } from '../api/circles.ts';

export interface IntroductionsSlotProps {
  circle: Circle;
  /** The identity the member is shown as in the circle, or null. */
  identityId: string | null;
}

/**
 * SLOT: where the circle detail shows the introductions block. Renders nothing until the
 * introductions section is mounted here.
 */
export function IntroductionsSlot(_props: IntroductionsSlotProps) {
  return null;
}
