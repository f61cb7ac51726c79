import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { fetchScopeTerms, saveScopeTerms } from '../api/orvantance.ts';
import type { OrvantanceScope, ScopeTerm, ScopeTermEntry, ScopeTerms, TermKind } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { scopeKey } from '../orvantance/scope.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useKeyedActions, type RunResult } from '../state/keyedActions.ts';
import { notSignedInError } from '../state/playerList.ts';
import { useSocialSession } from '../state/socialSession.ts';

export interface ScopeTermList {
  /** Null until the first answer. */
  list: readonly ScopeTerm[] | null;
  loadError: string | null;
  /** The save key in flight, or null. */
  busyKey: string | null;
  isBusy(key?: string): boolean;
  /** The error of the last failed save when it was under this key. */
  errorOf(key: string): string | null;
  /** Sends entries under a save key; the answer replaces the list. Never rejects. */
  save(key: string, entries: ScopeTermEntry[]): Promise<RunResult<ScopeTerms>>;
  /** Runs another step under a key of this list (a creation), one at a time with the saves. */
  run<T>(key: string, action: () => Promise<T>): Promise<RunResult<T>>;
}

/**
 * A scope's skills or interests list: loaded one tick after it is first used and whenever
 * the token, scope, kind or locale changes, saved one change at a time. An answer for
 * another scope, kind, locale or session than the one shown is dropped, and so is one that
 * a later load or save has overtaken.
 */
export function useScopeTermList(scope: OrvantanceScope, kind: TermKind, onChanged?: (answer: ScopeTerms) => void): ScopeTermList {
  const { token } = useSocialSession();
  const { locale } = useTranslation();
  const guard = useAnswerGuard(token, scopeKey(scope), kind, locale);
  const actions = useKeyedActions();
  const [list, setList] = useState<readonly ScopeTerm[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const lastFailed = useRef<string | null>(null);
  const changed = useRef(onChanged);
  changed.current = onChanged;
  const asked = useRef({ token, scope, kind, locale });
  asked.current = { token, scope, kind, locale };

  useEffect(() => {
    setList(null);
    setLoadError(null);
    if (!token) return undefined;
    const ticket = guard.take();
    const timer = setTimeout(() => {
      fetchScopeTerms({ token, scope, kind, locale }).then(
        (answer) => {
          if (ticket.apply()) setList(answer.resolved);
        },
        (error: unknown) => {
          if (ticket.applicable) setLoadError(errorText(error));
        },
      );
    }, 0);
    return () => clearTimeout(timer);
    // The scope is named by its key; the guard resets on the same values.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token, scopeKey(scope), kind, locale]);

  const { run, clearError } = actions;
  const runKeyed = useCallback(
    <T,>(key: string, action: () => Promise<T>): Promise<RunResult<T>> => {
      // One error stands at a time: a new save clears the last one, whatever its key.
      if (lastFailed.current !== null) clearError(lastFailed.current);
      return run(key, action).then((result) => {
        if (!result.ok && result.error !== undefined) lastFailed.current = key;
        return result;
      });
    },
    [run, clearError],
  );

  const save = useCallback(
    (key: string, entries: ScopeTermEntry[]): Promise<RunResult<ScopeTerms>> => {
      const { token: usedToken, scope: target, kind: usedKind, locale: usedLocale } = asked.current;
      const ticket = guard.take();
      return runKeyed(key, async () => {
        if (!usedToken) throw notSignedInError();
        const answer = await saveScopeTerms({ token: usedToken, scope: target, kind: usedKind, locale: usedLocale, entries });
        if (ticket.apply()) {
          setList(answer.resolved);
          changed.current?.(answer);
        }
        return answer;
      });
    },
    [guard, runKeyed],
  );

  return useMemo(
    () => ({ list, loadError, busyKey: actions.busyKey, isBusy: actions.isBusy, errorOf: actions.errorOf, save, run: runKeyed }),
    [list, loadError, actions, save, runKeyed],
  );
}
