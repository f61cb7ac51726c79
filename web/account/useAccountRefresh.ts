import { useEffect, useRef } from 'react';
import { completeRegistration } from '../api/players.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { getOrCreateDeviceId } from '../platform/storage.ts';

/**
 * The account page's own upkeep: a status refresh when it is shown, and, once per visit, the
 * completion of a registration the backend does not count as finished yet (failures are
 * ignored; the next visit tries again).
 */
export function useAccountRefresh(): void {
  const { token } = useAuth();
  const { accountStatus, refreshStatus } = useIdentity();
  const completed = useRef(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    const timer = setTimeout(() => void refreshStatus(), 0);
    return () => {
      live.current = false;
      clearTimeout(timer);
    };
  }, [refreshStatus]);

  const due = !!token && accountStatus !== null && accountStatus.isUnclaimed !== true && accountStatus.hasFinishedSetup !== true;
  const wantsNewsletter = accountStatus?.wantsNewsletter === true;
  useEffect(() => {
    if (!due || !token || completed.current) return undefined;
    // Marked when it starts, not when it is planned: a plan cancelled before its tick is no attempt.
    const timer = setTimeout(() => {
      if (completed.current) return;
      completed.current = true;
      void (async () => {
        try {
          await completeRegistration(token, await getOrCreateDeviceId(), wantsNewsletter);
          if (live.current) await refreshStatus();
        } catch {
          // Tried again on the next visit.
        }
      })();
    }, 0);
    return () => clearTimeout(timer);
  }, [due, token, wantsNewsletter, refreshStatus]);
}
