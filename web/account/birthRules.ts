import type { BirthChartUpdate } from '../api/account.ts';
import type { PlaceSuggestion } from '../api/places.ts';
import { calendarDay, formatDate } from '../api/time.ts';
import { dotted } from '../i18n/index.ts';
import type { StoredBirthChart } from './accountStatus.ts';

// The time-and-place editor of the birth card as plain rules over what is typed.

/** A place chosen from the suggestions: its name as picked, with its coordinates and zone. */
export type PickedPlace = PlaceSuggestion;

export interface ChartDraft {
  time: string;
  place: string;
  picked: PickedPlace | null;
}

export function draftFrom(stored: StoredBirthChart | null): ChartDraft {
  return { time: stored?.birthTimeLocal ?? '', place: stored?.birthPlace ?? '', picked: null };
}

/**
 * A newly typed place text. The coordinates and zone of a picked place belong to its name
 * only: once the text is something else ("Lyon" typed over a picked "Paris, France"), the
 * pick is dropped, so a save never sends one town's name with another town's position.
 */
export function withPlaceText(draft: ChartDraft, text: string): ChartDraft {
  const keep = draft.picked !== null && text.trim() === draft.picked.name.trim();
  return { ...draft, place: text, picked: keep ? draft.picked : null };
}

export function withPick(draft: ChartDraft, place: PlaceSuggestion): ChartDraft {
  return { ...draft, place: place.name, picked: place };
}

function storedPlace(stored: StoredBirthChart | null): string {
  return stored?.birthPlace.trim() ?? '';
}

export function chartChanged(stored: StoredBirthChart | null, draft: ChartDraft): boolean {
  return (
    draft.time.trim() !== (stored?.birthTimeLocal.trim() ?? '') || draft.place.trim() !== storedPlace(stored) || draft.picked !== null
  );
}

/** The zone under the place field: the pick's, else the stored one while the stored place is shown. */
export function shownZone(stored: StoredBirthChart | null, draft: ChartDraft): string | null {
  if (draft.picked) return draft.picked.timeZoneId;
  const place = draft.place.trim();
  return place !== '' && place === storedPlace(stored) ? (stored?.timeZoneId ?? null) : null;
}

/** "Locating the place..." instead of a zone: the stored place is shown and not located yet. */
export function isLocating(stored: StoredBirthChart | null, draft: ChartDraft): boolean {
  return draft.picked === null && stored !== null && !stored.placeResolved && draft.place.trim() === storedPlace(stored);
}

export function chartToSave(draft: ChartDraft): BirthChartUpdate {
  const chart: BirthChartUpdate = { birthTimeLocal: draft.time.trim(), birthPlace: draft.place.trim() };
  if (draft.picked) {
    chart.latitude = draft.picked.latitude;
    chart.longitude = draft.picked.longitude;
    chart.timeZoneId = draft.picked.timeZoneId;
  }
  return chart;
}

/** A stored date as a long date of the locale (numeric year, month name, day), read as local midnight. */
export function longDate(date: string, locale: string): string {
  return formatDate(calendarDay(date), locale, 'longDate') || date;
}

/** The summary line of stored birth data: the date, the time and the place that are there. */
export function birthSummary(date: string, chart: StoredBirthChart | null, locale: string): string {
  return dotted([longDate(date, locale), chart?.birthTimeLocal.trim(), chart?.birthPlace.trim()]);
}

export const BIRTH_TIME_MAX = 5;

const BIRTH_DATE = /^\d{4}-\d{2}-\d{2}$/;
const BIRTH_TIME = /^([01][0-9]|2[0-3]):[0-5][0-9]$/;

/** Empty, or YYYY-MM-DD; whether the day exists is the backend's to judge. */
export function birthDateValid(text: string): boolean {
  const trimmed = text.trim();
  return trimmed === '' || BIRTH_DATE.test(trimmed);
}

/** Empty, or 00:00 to 23:59 with two digits each. */
export function birthTimeValid(text: string): boolean {
  const trimmed = text.trim();
  return trimmed === '' || BIRTH_TIME.test(trimmed);
}
