import { anyText, key, maybe, maybeFlag, shape, text, type Read } from './answer.ts';

// The ban of a suspended account, as refusals and the appeal calls carry it. It has a file of
// its own: the standing store reads bans from the first screen on, while the appeal calls
// load only with the notice.


/**
 * The ban a backend record describes, or null. It counts only with its four required fields
 * present and of the right types; an optional field of the wrong type is left out (an
 * `appeal` that is no appeal record is no appeal), so the sheet never renders a stray value.
 */
// The ban's own words and times are shown as they come.
export const readBan = shape({
  id: key(anyText),
  reason: key(anyText),
  bannedUtc: key(anyText),
  permanent: key(maybeFlag),
  endsUtc: maybe(text),
  reasonText: maybe(text),
  appealable: maybeFlag,
  appeal: maybe(shape({ filedUtc: key(anyText), text: key(anyText) })),
});

export type Ban = Read<typeof readBan>;
export type BanAppeal = NonNullable<Ban['appeal']>;
