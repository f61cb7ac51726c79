import { useMemo, useRef, useState } from 'react';
import { searchTerms, TermLimits, type TermKind, type TermSummary } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { currentSessionEra } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { useDebouncedSearch } from '../state/useDebouncedSearch.ts';
import { hasExactMatch, searchText } from './termRules.ts';

export interface TermSearch {
  /** The last answer's results (they stay while a newer search runs). */
  results: readonly TermSummary[];
  /** An answer has been shown for a text of 2 characters or more. */
  answered: boolean;
  searching: boolean;
  /** The typed text is long enough to search. */
  active: boolean;
  /** A shown result is the typed text itself. */
  exact: boolean;
  /**
   * The results for the text as it stands now: those shown when they answer this text,
   * else the answer of its search, which starts at once if it was still waiting. Null when
   * there is nothing to search or the search failed.
   */
  settle(): Promise<readonly TermSummary[] | null>;
  /**
   * Whether a term may be created from the text as it stands: decided on the answer for that
   * text, never on an older one still shown, so a fast typist does not add a second term of
   * the same name to the shared vocabulary. A failed search does not hold a creation back.
   */
  nothingMatches(): Promise<boolean>;
  /** Searches the text again at once (after a term was created from it). */
  refresh(): void;
}

/**
 * The vocabulary search as the member types: from 2 characters of trimmed text, 300 ms after
 * the last change; every change aborts the search in flight, an aborted search changes
 * nothing, and a failed one leaves the results as they were.
 */
export function useTermSearch(kind: TermKind, text: string): TermSearch {
  const { token } = useSocialSession();
  const { locale } = useTranslation();
  const wanted = searchText(text);
  const [round, setRound] = useState(0);
  const query = wanted === null || !token ? null : [kind, locale, currentSessionEra(), token, round, wanted].join('\u0000');
  const { answer: shown, searching, settle } = useDebouncedSearch({
    key: query,
    delayMs: TermLimits.searchWaitMs,
    // Runs only under a key, and there is none without a token and a text.
    search: (signal) => searchTerms({ token: token ?? '', kind, q: wanted ?? '', locale, signal }),
  });
  const queryRef = useRef(query);
  queryRef.current = query;

  return useMemo(() => {
    const results = wanted === null ? [] : (shown?.value ?? []);
    return {
      results,
      answered: wanted !== null && shown !== null,
      searching: wanted !== null && searching,
      active: wanted !== null,
      exact: wanted !== null && hasExactMatch(results, wanted),
      settle,
      refresh: () => setRound((r) => r + 1),
      nothingMatches: async () => {
        if (wanted === null) return false;
        const asked = queryRef.current;
        const answer = await settle();
        // The text changed on the way (its search was aborted): what was pressed for no longer stands.
        if (queryRef.current !== asked) return false;
        return answer === null || !hasExactMatch(answer, wanted);
      },
    };
  }, [wanted, shown, searching, settle]);
}
