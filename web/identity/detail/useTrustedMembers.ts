import { useCallback, useEffect, useState } from 'react';
import { fetchIdentityAccess, fetchIdentityAccessHistory, type AccessEntry } from '../../api/identities.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useAuth } from '../../state/auth.tsx';

export interface TrustedMembers {
  /** Null until the first list has arrived. */
  entries: AccessEntry[] | null;
  /** How many access periods each player has had with this identity. */
  periods: ReadonlyMap<string, number>;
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
  const [round, setRound] = useState(0);
  const listGuard = useAnswerGuard(identityId, token);
  const historyGuard = useAnswerGuard(identityId, token);

  useEffect(() => {
    setEntries(null);
    setPeriods(new Map());
  }, [identityId, token]);

  useEffect(() => {
    if (identityId === null || !token) return undefined;
    const timer = setTimeout(() => {
      const listTicket = listGuard.take();
      const historyTicket = historyGuard.take();
      fetchIdentityAccess(token, identityId).then(
        (list) => {
          if (listTicket.latest) setEntries(list);
        },
        () => {
          // An access list that cannot be read shows as nobody, never as a stuck spinner.
          if (listTicket.latest) setEntries([]);
        },
      );
      fetchIdentityAccessHistory(token, identityId).then(
        (history) => {
          if (historyTicket.latest) setPeriods(countPeriods(history));
        },
        () => undefined,
      );
    }, 0);
    return () => clearTimeout(timer);
  }, [identityId, token, round, listGuard, historyGuard]);

  const reload = useCallback(() => setRound((value) => value + 1), []);
  return { entries, periods, reload };
}
