import { useEffect, useState } from 'react';
import { Spinner } from '../ui/Spinner.tsx';
import { Colors } from '../ui/theme/tokens.ts';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

/** How long a pending screen stays plain: a load that is done by then never shows a spinner. */
export const PENDING_SPINNER_DELAY_MS = 400;

// One wait can pass from one pending screen to the next in the same commit (the member's
// stores have come, the next screen's code has not): the spinner keeps its time instead of
// going away and starting its delay again.
const HANDOVER_MS = 100;
let wait: { since: number; endedAt: number | null } | null = null;

const goesOn = (now: number): boolean => wait !== null && (wait.endedAt === null || now - wait.endedAt <= HANDOVER_MS);

function joinWait(now: number): number {
  if (wait === null || !goesOn(now)) wait = { since: now, endedAt: null };
  else wait.endedAt = null;
  return wait.since;
}

const fill = {
  display: 'flex',
  flex: 1,
  minWidth: 0,
  minHeight: 0,
  alignItems: 'center',
  justifyContent: 'center',
  backgroundColor: VOID_BACKGROUND,
} as const;

/** Stands in while what the next screen needs is loading: the plain background, then a spinner. */
export function PendingScreen() {
  // Taking over a wait whose spinner already shows, it shows from the first frame.
  const [spinning, setSpinning] = useState(() => {
    const now = performance.now();
    return wait !== null && goesOn(now) && now - wait.since >= PENDING_SPINNER_DELAY_MS;
  });
  useEffect(() => {
    const since = joinWait(performance.now());
    const timer = setTimeout(() => setSpinning(true), Math.max(0, since + PENDING_SPINNER_DELAY_MS - performance.now()));
    return () => {
      clearTimeout(timer);
      if (wait !== null) wait.endedAt = performance.now();
    };
  }, []);
  return <div style={fill}>{spinning ? <Spinner color={Colors.textSecondary} size="large" /> : null}</div>;
}
