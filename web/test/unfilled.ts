// Test support only: sentences shown with a value left empty ("in progress since "). Such a
// sentence says less than it seems to: what its value was made of could not be read.
import english from '../i18n/locales/en.json';

// The table's placeholders, as the translator fills them; not imported from it, so that the
// browser tests can use this without the client's table loading.
const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/;

/** Every sentence of the English table that takes a value, as a pattern of the text it makes. */
const SENTENCES: readonly RegExp[] = (() => {
  const found: RegExp[] = [];
  const walk = (node: unknown) => {
    if (typeof node === 'string') {
      if (!PLACEHOLDER.test(node)) return;
      // Split by a pattern with a group, the parts alternate: text, a value's name, text ...
      const pattern = node.split(PLACEHOLDER).map((part, i) => (i % 2 === 1 ? '([^]*?)' : part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))).join('');
      found.push(new RegExp(`^${pattern}$`));
    } else if (node !== null && typeof node === 'object') {
      for (const value of Object.values(node)) walk(value);
    }
  };
  walk(english);
  return found;
})();

/** What a screen reader says of an element besides its text. */
export const SAID_ATTRIBUTES = ['aria-label', 'title', 'placeholder', 'alt'] as const;

/** Of the texts shown (each an element's whole text, or what is said of it), those that are a sentence with a value left empty. */
export function unfilledIn(shown: Iterable<string>): string[] {
  const found = new Set<string>();
  for (const text of shown) {
    if (text.length > 400 || text.trim() === '') continue;
    // A line joined in code ("Ann muted Bob · 10:15") holds sentences of the table as its parts.
    for (const part of new Set([text, ...text.split(' · ')])) {
      for (const sentence of SENTENCES) {
        const match = sentence.exec(part);
        if (match && match.slice(1).some((value) => value.trim() === '')) found.add(`${text} (${sentence.source})`);
      }
    }
  }
  return [...found];
}
