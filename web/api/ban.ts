import { isRecord } from './answer.ts';

// The ban of a suspended account, as refusals and the appeal calls carry it. It has a file of
// its own: the standing store reads bans from the first screen on, while the appeal calls
// load only with the notice.

export interface BanAppeal {
  filedUtc: string;
  text: string;
}

export interface Ban {
  id: string;
  reason: string;
  bannedUtc: string;
  permanent: boolean;
  endsUtc?: string;
  reasonText?: string;
  appealable?: boolean;
  appeal?: BanAppeal;
}

function optionalText(value: unknown): string | undefined {
  return typeof value === 'string' ? value : undefined;
}

function appealOf(value: unknown): BanAppeal | undefined {
  if (!isRecord(value) || typeof value.filedUtc !== 'string' || typeof value.text !== 'string') return undefined;
  return { filedUtc: value.filedUtc, text: value.text };
}

/**
 * The ban a backend record describes, or null. It counts only with its four required fields
 * present and of the right types; an optional field of the wrong type is left out (an
 * `appeal` that is no appeal record is no appeal), so the sheet never renders a stray value.
 */
export function normaliseBan(value: unknown): Ban | null {
  if (
    !isRecord(value) ||
    typeof value.id !== 'string' ||
    typeof value.reason !== 'string' ||
    typeof value.bannedUtc !== 'string' ||
    typeof value.permanent !== 'boolean'
  ) {
    return null;
  }
  const ban: Ban = { id: value.id, reason: value.reason, bannedUtc: value.bannedUtc, permanent: value.permanent };
  const endsUtc = optionalText(value.endsUtc);
  const reasonText = optionalText(value.reasonText);
  const appeal = appealOf(value.appeal);
  if (endsUtc !== undefined) ban.endsUtc = endsUtc;
  if (reasonText !== undefined) ban.reasonText = reasonText;
  if (typeof value.appealable === 'boolean') ban.appealable = value.appealable;
  if (appeal !== undefined) ban.appeal = appeal;
  return ban;
}
