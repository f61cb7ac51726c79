import { setTimeout as sleep } from 'node:timers/promises';
import { authFor } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { numberField, type Fields } from './fields.ts';
import type { Resource } from './resource.ts';

export interface Place {
  name: string;
  latitude: number;
  longitude: number;
  timeZoneId: string;
}

// A small gazetteer: enough towns for the search, with two places of one name.
const PLACES: readonly Place[] = [
  { name: 'Amsterdam, Netherlands', latitude: 52.3676, longitude: 4.9041, timeZoneId: 'Europe/Amsterdam' },
  { name: 'Athens, Greece', latitude: 37.9838, longitude: 23.7275, timeZoneId: 'Europe/Athens' },
  { name: 'Berlin, Germany', latitude: 52.52, longitude: 13.405, timeZoneId: 'Europe/Berlin' },
  { name: 'Bern, Switzerland', latitude: 46.948, longitude: 7.4474, timeZoneId: 'Europe/Zurich' },
  { name: 'Buenos Aires, Argentina', latitude: -34.6037, longitude: -58.3816, timeZoneId: 'America/Argentina/Buenos_Aires' },
  { name: 'Cairo, Egypt', latitude: 30.0444, longitude: 31.2357, timeZoneId: 'Africa/Cairo' },
  { name: 'Delhi, India', latitude: 28.7041, longitude: 77.1025, timeZoneId: 'Asia/Kolkata' },
  { name: 'Lagos, Nigeria', latitude: 6.5244, longitude: 3.3792, timeZoneId: 'Africa/Lagos' },
  { name: 'Lima, Peru', latitude: -12.0464, longitude: -77.0428, timeZoneId: 'America/Lima' },
  { name: 'Lisbon, Portugal', latitude: 38.7223, longitude: -9.1393, timeZoneId: 'Europe/Lisbon' },
  { name: 'London, United Kingdom', latitude: 51.5072, longitude: -0.1276, timeZoneId: 'Europe/London' },
  { name: 'London, Canada', latitude: 42.9849, longitude: -81.2453, timeZoneId: 'America/Toronto' },
  { name: 'Lyon, France', latitude: 45.764, longitude: 4.8357, timeZoneId: 'Europe/Paris' },
  { name: 'Madrid, Spain', latitude: 40.4168, longitude: -3.7038, timeZoneId: 'Europe/Madrid' },
  { name: 'Melbourne, Australia', latitude: -37.8136, longitude: 144.9631, timeZoneId: 'Australia/Melbourne' },
  { name: 'Mexico City, Mexico', latitude: 19.4326, longitude: -99.1332, timeZoneId: 'America/Mexico_City' },
  { name: 'Munich, Germany', latitude: 48.1351, longitude: 11.582, timeZoneId: 'Europe/Berlin' },
  { name: 'Nairobi, Kenya', latitude: -1.2921, longitude: 36.8219, timeZoneId: 'Africa/Nairobi' },
  { name: 'New York, United States', latitude: 40.7128, longitude: -74.006, timeZoneId: 'America/New_York' },
  { name: 'Osaka, Japan', latitude: 34.6937, longitude: 135.5023, timeZoneId: 'Asia/Tokyo' },
  { name: 'Paris, France', latitude: 48.8566, longitude: 2.3522, timeZoneId: 'Europe/Paris' },
  { name: 'Paris, United States', latitude: 33.6609, longitude: -95.5555, timeZoneId: 'America/Chicago' },
  { name: 'Rome, Italy', latitude: 41.9028, longitude: 12.4964, timeZoneId: 'Europe/Rome' },
  { name: 'São Paulo, Brazil', latitude: -23.5558, longitude: -46.6396, timeZoneId: 'America/Sao_Paulo' },
  { name: 'Seoul, South Korea', latitude: 37.5665, longitude: 126.978, timeZoneId: 'Asia/Seoul' },
  { name: 'Sydney, Australia', latitude: -33.8688, longitude: 151.2093, timeZoneId: 'Australia/Sydney' },
  { name: 'Tokyo, Japan', latitude: 35.6762, longitude: 139.6503, timeZoneId: 'Asia/Tokyo' },
  { name: 'Toronto, Canada', latitude: 43.6532, longitude: -79.3832, timeZoneId: 'America/Toronto' },
  { name: 'Vienna, Austria', latitude: 48.2082, longitude: 16.3738, timeZoneId: 'Europe/Vienna' },
];

const MAX_RESULTS = 8;
const MAX_DELAY_MS = 60_000;

function folded(text: string): string {
  return text.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().trim();
}

/** The place of a typed name: the full name, or its town alone when only one place has it. */
export function placeNamed(name: string): Place | undefined {
  const wanted = folded(name);
  const exact = PLACES.find((p) => folded(p.name) === wanted);
  if (exact) return exact;
  const towns = PLACES.filter((p) => folded(p.name.split(',')[0] ?? '') === wanted);
  return towns.length === 1 ? towns[0] : undefined;
}

/**
 * The place search of the birth card: GET /api/mobile/places/search?q=&lang=, places whose
 * name contains the text (accents and case aside). Test drivers slow it down with
 * PUT /__control/places/delay {ms} to catch searches the client should have aborted.
 */
export const places: Resource = (router, store, control) => {
  const auth = authFor(store);
  const state = store.slice('places', () => ({ delayMs: 0 }), { notKept: ['delayMs'] });

  router.add('GET', '/api/mobile/places/search', async (ctx) => {
    auth.requireToken(ctx);
    const query = folded(ctx.query.get('q') ?? '');
    if (state().delayMs > 0) await sleep(state().delayMs);
    if (query.length < 2) return { status: 200, body: [] };
    return { status: 200, body: PLACES.filter((p) => folded(p.name).includes(query)).slice(0, MAX_RESULTS) };
  });

  control.add('PUT', `${CONTROL_PREFIX}/places/delay`, ({ body }) => {
    const ms = numberField((body ?? {}) as Fields, 'ms') ?? 0;
    if (!Number.isInteger(ms) || ms < 0 || ms > MAX_DELAY_MS) throw new HttpError(400, `ms must be 0-${MAX_DELAY_MS}`, 'invalid_control');
    state().delayMs = ms;
    return { status: 200, body: { ok: true } };
  });
};
