import { readBan, type Ban } from './ban.ts';
import { always, shape, text, type Read } from './answer.ts';
import { apiPath, request } from './request.ts';

export const readStanding = always(shape({ standing: text, ban: readBan, supportEmail: text }));
export type StandingAnswer = Read<typeof readStanding>;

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
  return readBan(answer);
}

export async function withdrawAppeal(token: string | null, banId: string): Promise<Ban | null> {
  const answer = await request(apiPath`/api/mobile/standing/appeal/${banId}`, { ...STANDING_CALL, method: 'DELETE', token });
  return readBan(answer);
}

/** Not called in this build: the standing arrives with the refusals of other calls. */
export async function fetchStanding(token: string | null): Promise<StandingAnswer> {
  return readStanding(await request('/api/mobile/standing', { ...STANDING_CALL, token }));
}
