import { finite, items, key, nonBlank, shape, text, type Read } from './answer.ts';
import { request } from './request.ts';
import { withQuery } from './query.ts';

/** A town the place search offered, with what the birth chart needs of it: without any of it, it is none. */
export const readPlace = shape({ name: key(nonBlank), latitude: key(finite), longitude: key(finite), timeZoneId: key(text) });
export type PlaceSuggestion = Read<typeof readPlace>;

export const readPlaces = items(readPlace);

/** Towns whose name fits the text; an answer that is no list counts as none, entries that lack a field are left out. */
export async function searchPlaces(token: string, query: string, locale: string, signal?: AbortSignal): Promise<PlaceSuggestion[]> {
  const answer = await request(withQuery('/api/mobile/places/search', { q: query, lang: locale }), { token, signal });
  return readPlaces(answer);
}
