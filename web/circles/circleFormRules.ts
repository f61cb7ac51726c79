import type { Circle, CircleAddress, CircleGeo, CircleType, CircleVisibility } from '../api/circles.ts';
import { formatLocalDate, hasAddress, parseLocalDate } from './circleModel.ts';

export const NAME_MIN = 2;
export const NAME_MAX = 80;
export const TYPE_DESCRIPTION_MAX = 200;
export const DESCRIPTION_MAX = 500;
export const RADIUS_MAX = 100_000;
export const THRESHOLD_MIN = 1;
export const THRESHOLD_MAX = 20;
export const DEFAULT_THRESHOLD = 3;

export const ADDRESS_FIELDS = ['recipient', 'line1', 'line2', 'postalCode', 'city', 'region', 'countryCode'] as const;
export type AddressField = (typeof ADDRESS_FIELDS)[number];

export const ADDRESS_MAX: Record<AddressField, number> = {
  recipient: 200,
  line1: 200,
  line2: 200,
  postalCode: 20,
  city: 120,
  region: 120,
  countryCode: 2,
};

/** What the form holds while it is being filled in: every field as typed. */
export interface CircleDraft {
  name: string;
  type: CircleType | string;
  typeDescription: string;
  address: Record<AddressField, string>;
  /** The owning identity's id, or null for "Me". */
  ownedByIdentityId: string | null;
  visibility: CircleVisibility;
  description: string;
  startsAt: string;
  endsAt: string;
  latitude: string;
  longitude: string;
  radius: string;
  threshold: string;
}

/** What the form hands on: the fields as the backend takes them. */
export interface CircleFormFields {
  name: string;
  description: string | null;
  type: CircleType | string;
  visibility: CircleVisibility;
  startsAt: string | null;
  endsAt: string | null;
  geo: CircleGeo | null;
  locationJoinThreshold: number;
  ownedByIdentityId: string | null;
  typeDescription: string | null;
  address?: CircleAddress;
}

const text = (value: string | null | undefined) => value ?? '';
const numberText = (value: number | null | undefined) => (value === null || value === undefined ? '' : String(value));

export function draftOf(existing?: Circle | null): CircleDraft {
  const address = Object.fromEntries(ADDRESS_FIELDS.map((field) => [field, text(existing?.address?.[field])])) as Record<AddressField, string>;
  return {
    name: text(existing?.name),
    type: existing?.type || 'FriendGroup',
    typeDescription: text(existing?.typeDescription),
    address,
    ownedByIdentityId: existing?.ownedByIdentityId ?? null,
    visibility: existing?.visibility || 'InviteOnly',
    description: text(existing?.description),
    startsAt: formatLocalDate(existing?.startsAt),
    endsAt: formatLocalDate(existing?.endsAt),
    latitude: numberText(existing?.geo?.latitude),
    longitude: numberText(existing?.geo?.longitude),
    radius: numberText(existing?.geo?.radiusMeters),
    threshold: String(existing?.geo ? (existing.locationJoinThreshold ?? DEFAULT_THRESHOLD) : DEFAULT_THRESHOLD),
  };
}

/** A text that reads as a finite number in full (no trailing letters, no blank). */
function finite(value: string): number | null {
  const trimmed = value.trim();
  if (trimmed === '') return null;
  const n = Number(trimmed);
  return Number.isFinite(n) ? n : null;
}

export type PlaceCheck = { state: 'none' } | { state: 'valid'; geo: CircleGeo } | { state: 'invalid' };

export function checkPlace(draft: Pick<CircleDraft, 'latitude' | 'longitude' | 'radius'>): PlaceCheck {
  const parts = [draft.latitude, draft.longitude, draft.radius].map((part) => part.trim());
  if (parts.every((part) => part === '')) return { state: 'none' };
  const latitude = finite(draft.latitude);
  const longitude = finite(draft.longitude);
  const radiusMeters = finite(draft.radius);
  if (latitude === null || longitude === null || radiusMeters === null) return { state: 'invalid' };
  if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) return { state: 'invalid' };
  if (!(radiusMeters > 0) || radiusMeters > RADIUS_MAX) return { state: 'invalid' };
  return { state: 'valid', geo: { latitude, longitude, radiusMeters } };
}

/** The threshold as a whole number from 1 to 20, or null when it is not one. */
export function checkThreshold(value: string): number | null {
  const trimmed = value.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const n = Number(trimmed);
  return n >= THRESHOLD_MIN && n <= THRESHOLD_MAX ? n : null;
}

export interface DraftCheck {
  nameOk: boolean;
  startsOk: boolean;
  endsOk: boolean;
  /** Both dates are valid and the end is before the start. */
  endBeforeStart: boolean;
  place: PlaceCheck;
  /** The threshold is valid, or does not count because no place is given. */
  thresholdOk: boolean;
  typeDescriptionOk: boolean;
  countryOk: boolean;
  /** Every rule holds: the form may be sent. */
  valid: boolean;
}

export function checkDraft(draft: CircleDraft): DraftCheck {
  const name = draft.name.trim();
  const nameOk = name.length >= NAME_MIN && name.length <= NAME_MAX;
  const starts = parseLocalDate(draft.startsAt);
  const ends = parseLocalDate(draft.endsAt);
  const endBeforeStart = starts.valid && ends.valid && starts.utc !== null && ends.utc !== null && ends.utc < starts.utc;
  // Only an event has a place: what was typed into its fields before the kind changed is hidden and counts for nothing.
  const place: PlaceCheck = draft.type === 'Event' ? checkPlace(draft) : { state: 'none' };
  const thresholdOk = place.state !== 'valid' || checkThreshold(draft.threshold) !== null;
  const typeDescriptionOk = draft.type !== 'Other' || draft.typeDescription.trim().length >= 2;
  const country = draft.address.countryCode.trim();
  const countryOk = !hasAddress(draft.type) || country === '' || /^[A-Za-z]{2}$/.test(country);
  const valid = nameOk && starts.valid && ends.valid && !endBeforeStart && place.state !== 'invalid' && thresholdOk && typeDescriptionOk && countryOk;
  return { nameOk, startsOk: starts.valid, endsOk: ends.valid, endBeforeStart, place, thresholdOk, typeDescriptionOk, countryOk, valid };
}

const trimmedOrNull = (value: string) => {
  const trimmed = value.trim();
  return trimmed === '' ? null : trimmed;
};

/** The fields of a valid draft; null while any rule fails. */
export function fieldsOf(draft: CircleDraft): CircleFormFields | null {
  const check = checkDraft(draft);
  if (!check.valid) return null;
  const starts = parseLocalDate(draft.startsAt);
  const ends = parseLocalDate(draft.endsAt);
  const fields: CircleFormFields = {
    name: draft.name.trim(),
    description: trimmedOrNull(draft.description),
    type: draft.type,
    visibility: draft.visibility,
    startsAt: starts.valid ? starts.utc : null,
    endsAt: ends.valid ? ends.utc : null,
    geo: check.place.state === 'valid' ? check.place.geo : null,
    locationJoinThreshold: (check.place.state === 'valid' ? checkThreshold(draft.threshold) : null) ?? DEFAULT_THRESHOLD,
    ownedByIdentityId: draft.ownedByIdentityId,
    typeDescription: draft.type === 'Other' ? trimmedOrNull(draft.typeDescription) : null,
  };
  if (hasAddress(draft.type)) {
    const address = Object.fromEntries(ADDRESS_FIELDS.map((field) => [field, trimmedOrNull(draft.address[field])])) as unknown as CircleAddress;
    address.countryCode = address.countryCode?.toUpperCase() ?? null;
    fields.address = address;
  }
  return fields;
}

/**
 * What an edit sends for the form's fields: the type stays, and emptied parts are cleared. The
 * owning identity goes only when the member chose another: an organizer may run a circle that
 * belongs to somebody else's identity, which the backend would refuse as theirs to give.
 */
export function editChanges(fields: CircleFormFields, circle: Pick<Circle, 'ownedByIdentityId'>): Record<string, unknown> {
  const newOwner = fields.ownedByIdentityId !== null && fields.ownedByIdentityId !== circle.ownedByIdentityId;
  // A venue's place (location joining) is set outside this form, which shows none for it: an edit leaves it be.
  const place =
    fields.type === 'Location' ? {} : { geo: fields.geo, clearGeo: fields.geo === null, locationJoinThreshold: fields.locationJoinThreshold };
  return {
    name: fields.name,
    description: fields.description ?? '',
    visibility: fields.visibility,
    startsAt: fields.startsAt,
    endsAt: fields.endsAt,
    clearWindow: fields.startsAt === null && fields.endsAt === null,
    ...place,
    typeDescription: fields.typeDescription,
    ...(fields.address === undefined ? {} : { address: fields.address }),
    ...(newOwner ? { ownedByIdentityId: fields.ownedByIdentityId } : {}),
    clearOwnedByIdentity: fields.ownedByIdentityId === null && !!circle.ownedByIdentityId,
  };
}
