import { finite, items, key, reader, shape, text, type Read } from './answer.ts';
import { request } from './request.ts';
import { withQuery } from './query.ts';

// A name of blanks names no town.
const name = reader(text.declared, (value) => (typeof value === 'string' && value.trim() !== '' ? value : null));

/** A town the place search offered, with what the birth chart needs of it: without any of it, it is none. */
export const readPlace = shape({ name: key(name), latitude: key(finite), longitude: key(finite), timeZoneId: key(text) });
export type PlaceSuggestion = Read<typeof readPlace>;

export const readPlaces = items(readPlace);

/** Towns whose name fits the text; an answer that is no list counts as none, entries that lack a field are left out. */
export async function searchPlaces(token: string, query: string, locale: string, signal?: AbortSignal): Promise<PlaceSuggestion[]> {
  const answer = await request(withQuery('/api/mobile/places/search', { q: query, lang: locale }), { token, signal });
  return readPlaces(answer);
}
