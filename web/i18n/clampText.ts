/** What stands for the cut-off end of a clamped text. */
export const ELLIPSIS = '\u2026';

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

// Code units looked at per character kept: a huge text is never segmented whole, and a run
// of stacked marks counts against the bound too.
const UNITS_PER_CHARACTER = 8;

/**
 * The text cut to at most `max` characters as a reader counts them (a letter with its marks,
 * an emoji sequence), the last of them an ellipsis when anything was cut.
 */
export function clampText(text: string, max: number): string {
  if (text.length <= max) return text;
  const head = text.slice(0, max * UNITS_PER_CHARACTER);
  let count = 0;
  let cut = 0;
  let lastStart = 0;
  for (const { index, segment } of graphemes.segment(head)) {
    count += 1;
    if (count > max) return `${head.slice(0, cut)}${ELLIPSIS}`;
    lastStart = index;
    if (count === max - 1) cut = index + segment.length;
  }
  if (head.length === text.length) return text;
  // The head ran out first: its last character may be cut in two, so it goes.
  return `${head.slice(0, lastStart)}${ELLIPSIS}`;
}
