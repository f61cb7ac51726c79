import { useCallback, useEffect, useState } from 'react';
import { isNotFound } from '../api/apiError.ts';
import { errorText } from '../api/errorText.ts';
import { fetchOrvantance } from '../api/orvantance.ts';
import type { OrvantanceMatch } from '../api/orvantanceRecords.ts';
import { fetchTerm } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard, type AnswerGuard } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { revealTermIds } from './matchRules.ts';

export interface MatchLoad {
  match: OrvantanceMatch | null;
  loadError: string | null;
  token: string | null;
  /** Reset with the match id and the session: a ticket taken from it goes stale when they change. */
  guard: AnswerGuard;
  setMatch: (match: OrvantanceMatch) => void;
  /** Fetches the match again in place (after a refused answer: it may no longer stand as shown). */
  reload: () => void;
}

/**
 * One match, loaded when the screen opens and whenever the id or the token changes; an
 * answer for another id, or one that arrives after the screen was left, is dropped.
 */
export function useMatch(id: string): MatchLoad {
  const { token } = useSocialSession();
  const guard = useAnswerGuard(token, id);
  const [match, setMatch] = useState<OrvantanceMatch | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);

  useEffect(() => {
    setMatch(null);
    setLoadError(null);
    if (!token) return;
    const ticket = guard.take();
    fetchOrvantance({ token, id }).then(
      (answer) => {
        if (ticket.apply()) setMatch(answer);
      },
      (error: unknown) => {
        if (ticket.applicable) setLoadError(errorText(error));
      },
    );
  }, [guard, token, id]);

  const reload = useCallback(() => {
    if (!token) return;
    const ticket = guard.take();
    fetchOrvantance({ token, id }).then(
      (answer) => {
        if (ticket.apply()) setMatch(answer);
      },
      // The match stays as shown, with the refusal under it, unless it is gone: a copy fetched
      // earlier must not stand for it.
      (error: unknown) => {
        if (!ticket.apply() || !isNotFound(error)) return;
        setMatch(null);
        setLoadError(errorText(error));
      },
    );
  }, [guard, token, id]);

  return { match, loadError, token, guard, setMatch: useCallback((next: OrvantanceMatch) => setMatch(next), []), reload };
}

const NO_NAMES: ReadonlyMap<string, string> = new Map();

/**
 * The names of the terms a reveal names, fetched all at once whenever the match, the token or
 * the locale changes; a term whose fetch fails has no name. The map changes only when every
 * fetch has finished, and only while the same match is shown.
 */
export function useRevealTermNames(match: OrvantanceMatch | null): ReadonlyMap<string, string> {
  const { token } = useSocialSession();
  const { locale } = useTranslation();
  const guard = useAnswerGuard(token, match, locale);
  const [names, setNames] = useState<ReadonlyMap<string, string>>(NO_NAMES);

  useEffect(() => {
    const ids = revealTermIds(match?.reveal ?? null);
    if (!token || ids.length === 0) return;
    const ticket = guard.take();
    void Promise.allSettled(ids.map((id) => fetchTerm({ token, id, locale }))).then((answers) => {
      if (!ticket.apply()) return;
      const found = new Map<string, string>();
      answers.forEach((answer, i) => {
        if (answer.status !== 'fulfilled') return;
        const { names: termNames } = answer.value;
        const name = (termNames.find((n) => n.isPrimary) ?? termNames[0])?.name;
        if (name) found.set(ids[i] as string, name);
      });
      setNames(found);
    });
  }, [guard, match, token, locale]);

  return names;
}
