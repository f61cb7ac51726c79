import { randomUUID } from 'node:crypto';
import { accountsFor, type Account, type Verification } from '../accounts.ts';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { jsonBody, numberField, requiredText, textField, type Fields } from './fields.ts';
import { identitiesFor } from './identities.ts';
import type { Resource } from './resource.ts';

/** Where the stand-in provider's check would happen; the member leaves the app for it. */
export const PROVIDER_ORIGIN = 'https://verify.vantory.test';

const RESULTS = ['verified', 'failed', 'needs_review'] as const;
const BLOCKS = ['attempts_exhausted', 'not_configured'] as const;

function recordOf(verification: Verification): Fields {
  const { pendingResult: _pending, ...record } = verification;
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== null));
}

/**
 * Identity verification by an outside provider: the record, a start that answers the
 * provider's page, and a refresh that asks the provider for the result. The provider is a
 * stand-in: a test decides its result with POST /__control/accounts/:playerId/verification
 * {result?, failureReason?, blocked?, attemptsLeft?}; a started check takes that result at
 * the next look.
 */
export const verification: Resource = (router, store, control) => {
  const auth = authFor(store);
  const accounts = accountsFor(store);
  const identities = identitiesFor(store);

  /** A started check learns the provider's decision; a verified one ties its identity. */
  function settle(player: Player, account: Account): Verification {
    const record = account.verification;
    const result = record.pendingResult;
    if (record.status !== 'started' || result === null) return record;
    record.pendingResult = null;
    record.status = result.status;
    record.failureReason = result.status === 'failed' ? (result.failureReason ?? 'other') : null;
    if (result.status === 'verified' && record.identityId !== null) {
      record.verifiedIdentityId = record.identityId;
      identities.markVerified(player, record.identityId);
    }
    return record;
  }

  function signedIn(ctx: Parameters<typeof auth.requireToken>[0]) {
    const player = auth.requireToken(ctx);
    return { player, account: accounts.of(player.playerId) };
  }

  router
    .add('GET', '/api/mobile/verification', (ctx) => {
      const { player, account } = signedIn(ctx);
      return { status: 200, body: recordOf(settle(player, account)) };
    })
    .add('POST', '/api/mobile/verification/refresh', (ctx) => {
      const { player, account } = signedIn(ctx);
      return { status: 200, body: recordOf(settle(player, account)) };
    })
    .add('POST', '/api/mobile/verification/start', (ctx) => {
      const { player, account } = signedIn(ctx);
      const body = jsonBody(ctx);
      const identityId = requiredText(body, 'identityId');
      textField(body, 'language');
      const record = account.verification;
      if (record.blocked !== null) throw new HttpError(409, 'Verification cannot be started.', record.blocked);
      if (record.status === 'verified') throw new HttpError(409, 'This account is verified already.', 'already_verified');
      const identity = identities.ownedBy(player, identityId);
      if (!identity) throw new HttpError(404, 'No such identity.', 'identity_not_found');
      if (identity.imageUrl === null) throw new HttpError(400, 'Give the identity a profile picture first.', 'picture_required');
      // Resuming a started check spends no attempt.
      if (record.status !== 'started' || record.identityId !== identityId) {
        if (record.attemptsLeft <= 0) {
          record.blocked = 'attempts_exhausted';
          throw new HttpError(409, 'No attempts are left.', 'attempts_exhausted');
        }
        record.attemptsLeft -= 1;
      }
      Object.assign(record, { status: 'started', identityId, failureReason: null });
      return { status: 200, body: { url: `${PROVIDER_ORIGIN}/session/${randomUUID()}` } };
    });

  control.add('POST', `${CONTROL_PREFIX}/accounts/:playerId/verification`, ({ body, params }) => {
    const init = (body ?? {}) as Fields;
    const record = accounts.of(params.playerId ?? '').verification;
    const result = textField(init, 'result');
    if (result !== undefined) {
      if (!RESULTS.includes(result as (typeof RESULTS)[number])) throw new HttpError(400, 'result is verified, failed or needs_review', 'invalid_control');
      record.pendingResult = { status: result as (typeof RESULTS)[number], failureReason: textField(init, 'failureReason') ?? null };
    }
    const blocked = textField(init, 'blocked');
    if (blocked !== undefined) {
      if (!BLOCKS.includes(blocked as (typeof BLOCKS)[number])) throw new HttpError(400, 'blocked is attempts_exhausted or not_configured', 'invalid_control');
      record.blocked = blocked as (typeof BLOCKS)[number];
    }
    const attemptsLeft = numberField(init, 'attemptsLeft');
    if (attemptsLeft !== undefined) record.attemptsLeft = attemptsLeft;
    return { status: 200, body: { ok: true } };
  });
};
