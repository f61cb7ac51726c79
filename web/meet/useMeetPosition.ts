import { useEffect, useRef, useState } from 'react';
import { reportMeetPosition, type MeetRecord } from '../api/meet.ts';
import { watchPosition, type DevicePosition, type LocationProblem } from '../presence/geolocation.ts';
import { useAppState } from '../platform/appState.ts';
import type { MeetRecordState } from './useMeetRecord.ts';

export const MEET_POSITION_GAP_MS = 3_000;

export interface MeetPositionState {
  /** The last position the device gave, kept for offering the place. */
  last: DevicePosition | null;
  /** Why the position cannot be shared, or null. */
  problem: LocationProblem | null;
}

/**
 * While the meet is accepted, and only while the page is shown, watches the device's position
 * and sends it at most every 3 seconds. A window hidden in the tray sends nothing, nor does a
 * meet the member is ending (`ending`): "Stop sharing" stops at the press, not at the answer.
 */
export function useMeetPosition(
  record: MeetRecord | null,
  token: string | null,
  meet: Pick<MeetRecordState, 'take' | 'guard'>,
  ending = false,
): MeetPositionState {
  const [last, setLast] = useState<DevicePosition | null>(null);
  const [problem, setProblem] = useState<LocationProblem | null>(null);
  const lastSent = useRef<number | null>(null);
  const visible = useAppState() === 'active';
  const id = record?.id ?? null;
  const sharing = record?.status === 'Accepted' && token !== null && id !== null && visible && !ending;
  const { take, guard } = meet;

  useEffect(() => {
    if (!sharing || !token || !id) return;
    let watching = true;
    const stop = watchPosition(
      (position) => {
        if (!watching) return;
        setLast(position);
        setProblem(null);
        const now = Date.now();
        if (lastSent.current !== null && now - lastSent.current < MEET_POSITION_GAP_MS) return;
        lastSent.current = now;
        const ticket = guard.take();
        reportMeetPosition({ token, id, ...position })
          .then((answer) => {
            if (watching) take(answer, ticket);
          })
          .catch(() => undefined);
      },
      (reason) => {
        if (watching) setProblem(reason);
      },
    );
    return () => {
      watching = false;
      stop();
    };
  }, [sharing, token, id, take, guard]);

  return { last, problem };
}
