import { finiteOf, isRecord, textOf } from './answer.ts';
import { request } from './request.ts';
import { withQuery } from './query.ts';

/** A town the place search offered, with what the birth chart needs of it. */
export interface PlaceSuggestion {
  name: string;
  latitude: number;
  longitude: number;
  timeZoneId: string;
}

function suggestionOf(value: unknown): PlaceSuggestion | null {
  if (!isRecord(value)) return null;
  const [name, timeZoneId, latitude, longitude] = [textOf(value, 'name'), textOf(value, 'timeZoneId'), finiteOf(value.latitude), finiteOf(value.longitude)];
  if (name === null || name.trim() === '' || timeZoneId === null || latitude === null || longitude === null) return null;
  return { name, latitude, longitude, timeZoneId };
}

/** Towns whose name fits the text; an answer that is no list counts as none, entries that lack a field are left out. */
export async function searchPlaces(token: string, query: string, locale: string, signal?: AbortSignal): Promise<PlaceSuggestion[]> {
  const answer = await request(withQuery('/api/mobile/places/search', { q: query, lang: locale }), { token, signal });
  if (!Array.isArray(answer)) return [];
  return answer.map(suggestionOf).filter((place): place is PlaceSuggestion => place !== null);
}
