import { useCallback, useEffect, useState } from 'react';
import { errorText } from '../../api/errorText.ts';
import { fetchIdentityAccess, fetchIdentityAccessHistory, type AccessEntry } from '../../api/identities.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useAuth } from '../../state/auth.tsx';

export interface TrustedMembers {
  /** Null until the first list has arrived. */
  entries: AccessEntry[] | null;
  /** How many access periods each player has had with this identity. */
  periods: ReadonlyMap<string, number>;
  /**
   * Why the last load of either list failed: what shows is the answer before (none yet on the
   * first load). The next answer of that list clears it.
   */
  error: string | null;
  reload(): void;
}

function countPeriods(history: readonly AccessEntry[]): Map<string, number> {
  const counts = new Map<string, number>();
  for (const entry of history) counts.set(entry.playerId, (counts.get(entry.playerId) ?? 0) + 1);
  return counts;
}

/**
 * Who else may act as an owned identity, and how often each of them had it. Loaded on the
 * next tick after the identity shows and again after every change; answers for another
 * identity or an earlier sign-in are dropped.
 */
export function useTrustedMembers(identityId: string | null): TrustedMembers {
  const { token } = useAuth();
  const [entries, setEntries] = useState<AccessEntry[] | null>(null);
  const [periods, setPeriods] = useState<ReadonlyMap<string, number>>(new Map());
  const [listError, setListError] = useState<string | null>(null);
  const [historyError, setHistoryError] = useState<string | null>(null);
  const [round, setRound] = useState(0);
  const listGuard = useAnswerGuard(identityId, token);
  const historyGuard = useAnswerGuard(identityId, token);

  useEffect(() => {
    setEntries(null);
    setPeriods(new Map());
    setListError(null);
    setHistoryError(null);
  }, [identityId, token]);

  useEffect(() => {
    if (identityId === null || !token) return undefined;
    const timer = setTimeout(() => {
      const listTicket = listGuard.take();
      const historyTicket = historyGuard.take();
      fetchIdentityAccess(token, identityId).then(
        (list) => {
          if (!listTicket.latest) return;
          setEntries(list);
          setListError(null);
        },
        (error: unknown) => {
          // A list that cannot be read is not an empty one: the rows there are stay, and the
          // card says why they may be out of date (or, on the first load, why there are none).
          if (listTicket.latest) setListError(errorText(error));
        },
      );
      fetchIdentityAccessHistory(token, identityId).then(
        (history) => {
          if (!historyTicket.latest) return;
          setPeriods(countPeriods(history));
          setHistoryError(null);
        },
        (error: unknown) => {
          if (historyTicket.latest) setHistoryError(errorText(error));
        },
      );
    }, 0);
    return () => clearTimeout(timer);
  }, [identityId, token, round, listGuard, historyGuard]);

  const reload = useCallback(() => setRound((value) => value + 1), []);
  return { entries, periods, error: listError ?? historyError, reload };
}
