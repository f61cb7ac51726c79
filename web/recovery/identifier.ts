export type IdentifierKind = 'email' | 'phone' | 'neither';

const PHONE = /^\+?[\d\s()-]{7,}$/;

/**
 * What the member typed on the recovery screen, trimmed: an e-mail address when it holds the
 * at sign (a phone number with one counts as an address), a phone number when it is an
 * optional plus and at least seven digits, blanks, parentheses or hyphens.
 */
export function classifyIdentifier(raw: string): IdentifierKind {
  const text = raw.trim();
  if (text.includes('@')) return 'email';
  return PHONE.test(text) ? 'phone' : 'neither';
}
