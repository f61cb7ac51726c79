import { useCallback, useEffect, useRef, useState } from 'react';
import { searchPlaces, type PlaceSuggestion } from '../api/places.ts';

export const PLACE_SEARCH_DELAY_MS = 300;
export const PLACE_SEARCH_MIN = 2;
export const PLACE_SUGGESTIONS_SHOWN = 5;

export interface PlaceSearchInput {
  text: string;
  token: string | null;
  locale: string;
  disabled: boolean;
  /** The name just picked: the field shows it, and it is not searched again. */
  pickedName: string | null;
}

export interface PlaceSearch {
  suggestions: readonly PlaceSuggestion[];
  searching: boolean;
  /** Aborts any search and empties the suggestions (a pick was made). */
  clear(): void;
}

/**
 * The debounced, abortable place search: every change of the text, token, locale, disabled
 * state or picked name aborts the search in flight; a text worth searching is searched 300 ms
 * after the last change, and only the answer of the search still current is shown.
 */
export function usePlaceSearch({ text, token, locale, disabled, pickedName }: PlaceSearchInput): PlaceSearch {
  const [suggestions, setSuggestions] = useState<readonly PlaceSuggestion[]>([]);
  const [searching, setSearching] = useState(false);
  const running = useRef<AbortController | null>(null);

  useEffect(() => {
    const controller = new AbortController();
    running.current = controller;
    const query = text.trim();
    const idle = !token || disabled || query.length < PLACE_SEARCH_MIN || query === pickedName;
    const timer = setTimeout(
      () => {
        if (idle) {
          setSuggestions([]);
          setSearching(false);
          return;
        }
        setSearching(true);
        void searchPlaces(token, query, locale, controller.signal)
          .then((found) => {
            if (!controller.signal.aborted) setSuggestions(found.slice(0, PLACE_SUGGESTIONS_SHOWN));
          })
          .catch(() => {
            // A failed search leaves the suggestions as they were.
          })
          .finally(() => {
            if (!controller.signal.aborted) setSearching(false);
          });
      },
      idle ? 0 : PLACE_SEARCH_DELAY_MS,
    );
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
  }, [text, token, locale, disabled, pickedName]);

  const clear = useCallback(() => {
    running.current?.abort();
    setSuggestions([]);
    setSearching(false);
  }, []);

  return { suggestions, searching, clear };
}
