import { isRecord } from './answer.ts';
import { apiPath, request } from './request.ts';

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

export interface StandingAnswer {
  standing: string | null;
  ban: Ban | null;
  supportEmail: string | null;
}

// The appeal calls succeed while the account stays suspended: they must not clear the
// standing as other successful calls do, and their answer is the ban to show next.
const STANDING_CALL = { keepStanding: true } as const;

export async function appealBan(token: string | null, banId: string, text: string, locale: string): Promise<Ban | null> {
  const answer = await request('/api/mobile/standing/appeal', {
    ...STANDING_CALL,
    method: 'POST',
    token,
    body: { banId, text, locale },
  });
  // An answer that is no valid ban gives no ban: the shown one stays.
  return normaliseBan(answer);
}

export async function withdrawAppeal(token: string | null, banId: string): Promise<Ban | null> {
  const answer = await request(apiPath`/api/mobile/standing/appeal/${banId}`, { ...STANDING_CALL, method: 'DELETE', token });
  return normaliseBan(answer);
}

/** Not called in this build: the standing arrives with the refusals of other calls. */
export async function fetchStanding(token: string | null): Promise<StandingAnswer> {
  const answer = (await request<Record<string, unknown>>('/api/mobile/standing', { ...STANDING_CALL, token })) ?? {};
  return {
    standing: typeof answer.standing === 'string' ? answer.standing : null,
    ban: normaliseBan(answer.ban),
    supportEmail: typeof answer.supportEmail === 'string' ? answer.supportEmail : null,
  };
}
