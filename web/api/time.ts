// Some backend timestamps carry no zone designator although they are UTC.
const HAS_ZONE = /z/i;
const ENDS_IN_OFFSET = /[+-]\d{2}:\d{2}$/;

/** Makes a backend timestamp parse as UTC: appends `Z` unless it names a zone already. */
export function utcInstant(text: string): string {
  return HAS_ZONE.test(text) || ENDS_IN_OFFSET.test(text) ? text : `${text}Z`;
}

export function utcInstantOrNull(text: string | null | undefined): string | null {
  return text ? utcInstant(text) : null;
}
