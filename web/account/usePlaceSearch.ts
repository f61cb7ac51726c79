import { searchPlaces, type PlaceSuggestion } from '../api/places.ts';
import { useDebouncedSearch } from '../state/useDebouncedSearch.ts';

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

const NONE: readonly PlaceSuggestion[] = [];

/**
 * The place search as the member types: every change of the text, token or locale aborts the
 * search in flight, and so does a field that is disabled or shows the name just picked; a text
 * worth searching is searched 300 ms after the last change, and only the answer of the search
 * still current is shown.
 */
export function usePlaceSearch({ text, token, locale, disabled, pickedName }: PlaceSearchInput): PlaceSearch {
  const query = text.trim();
  const idle = !token || disabled || query.length < PLACE_SEARCH_MIN || query === pickedName;
  // The untrimmed text is part of the key: any edit starts the wait again, as typing does.
  const search = useDebouncedSearch({
    key: idle ? null : [token, locale, text].join('\u0000'),
    delayMs: PLACE_SEARCH_DELAY_MS,
    // Runs only under a key, and there is none without a token.
    search: async (signal) => (await searchPlaces(token ?? '', query, locale, signal)).slice(0, PLACE_SUGGESTIONS_SHOWN),
  });
  return { suggestions: search.answer?.value ?? NONE, searching: search.searching, clear: search.clear };
}
