import { authFor, type Auth, type Player } from '../auth.ts';
import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';
import { jsonBody, requiredText, textField, utcNow } from './fields.ts';
import type { Resource } from './resource.ts';

const APPEAL_MAX = 500;

/**
 * The caller, also while suspended: the standing calls are what a suspended member may
 * still make. Any other refusal (no token, unknown token, gone account) stands.
 */
function memberEvenIfSuspended(auth: Auth, ctx: RequestContext): Player {
  try {
    return auth.requireToken(ctx);
  } catch (error) {
    if (!(error instanceof HttpError) || error.code !== 'account_suspended') throw error;
    const playerId = auth.tokenHolder(ctx);
    const player = playerId === null ? undefined : auth.findPlayer(playerId);
    if (!player) throw error;
    return player;
  }
}

/** The suspended player's ban with that id; the ban record is the one the refusals send. */
function banOf(player: Player, banId: string): Record<string, unknown> {
  if (player.standing.kind !== 'suspended' || player.standing.ban.id !== banId) {
    throw new HttpError(404, 'There is no such suspension on this account.', 'ban_not_found');
  }
  return player.standing.ban;
}

/**
 * GET /api/mobile/standing, POST /api/mobile/standing/appeal {banId, text, locale} and
 * DELETE /api/mobile/standing/appeal/:banId. Bans are set and lifted through
 * PUT /__control/players/:playerId/standing.
 */
export const standing: Resource = (router, store) => {
  const auth = authFor(store);
  router
    .add('GET', '/api/mobile/standing', (ctx) => {
      const player = memberEvenIfSuspended(auth, ctx);
      const current = player.standing;
      return {
        status: 200,
        body: {
          standing: current.kind,
          ban: current.kind === 'suspended' ? current.ban : null,
          supportEmail: current.kind === 'good' ? null : (current.supportEmail ?? null),
        },
      };
    })
    .add('POST', '/api/mobile/standing/appeal', (ctx) => {
      const player = memberEvenIfSuspended(auth, ctx);
      const body = jsonBody(ctx);
      const ban = banOf(player, requiredText(body, 'banId'));
      const text = requiredText(body, 'text').trim();
      textField(body, 'locale');
      if (ban.appealable !== true) throw new HttpError(409, 'This suspension cannot be appealed.', 'appeal_not_allowed');
      if (ban.appeal !== undefined && ban.appeal !== null) {
        throw new HttpError(409, 'You have appealed this suspension already.', 'appeal_exists');
      }
      if (text.length > APPEAL_MAX) throw new HttpError(400, `An appeal has at most ${APPEAL_MAX} characters.`, 'appeal_too_long');
      ban.appeal = { filedUtc: utcNow(), text };
      return { status: 200, body: ban };
    })
    .add('DELETE', '/api/mobile/standing/appeal/:banId', (ctx) => {
      const ban = banOf(memberEvenIfSuspended(auth, ctx), ctx.params.banId ?? '');
      delete ban.appeal;
      return { status: 200, body: ban };
    });
};
