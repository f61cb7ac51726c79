import { describe, expect, it, vi } from 'vitest';
import {
  claimPendingLink,
  claimReferrerLink,
  fetchLinks,
  isLinkGone,
  issueLink,
  redeemLink,
  rememberLinkVisit,
  resolveLink,
  revokeLink,
} from './links.ts';
import { fetchCircles } from './circles.ts';
import { fetchConnections } from './connections.ts';
import { ApiError } from './request.ts';
import { apiFailure } from '../test/apiFailure.ts';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

function tokenOf(url: string): string {
  return url.split('/').pop() ?? '';
}

describe('link API against the test backend', () => {
  it('issues an identity link, resolves it anonymously and connects once', async () => {
    const inviter = await backend.createPlayer({ nickname: 'Inviter' });
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    const issued = await issueLink(inviter.token, { target: 'identity', identityId: 'id-inviter' });
    const joinToken = tokenOf(issued.url);
    expect(joinToken).toMatch(/^[A-Za-z0-9_-]{20,64}$/);

    expect(await resolveLink(joinToken)).toEqual({
      target: 'identity',
      name: 'Inviter',
      imageUrl: null,
      identityId: 'id-inviter',
      circleName: null,
      circleType: null,
      circleMemberCount: null,
    });
    const first = await redeemLink(guest.token, joinToken, 'id-guest');
    expect(first).toMatchObject({ status: 'ok', name: 'Inviter', connectionId: expect.any(String), circleId: null });
    const again = await redeemLink(guest.token, joinToken, 'id-guest');
    expect(again).toMatchObject({ status: 'already', connectionId: first.connectionId });
    expect((await fetchConnections(guest.token)).items.map((c) => c.id)).toEqual([first.connectionId]);

    const resolve = (await backend.requests()).find((r) => r.path.includes('/resolve/'));
    expect(resolve?.headers.authorization).toBeUndefined();
    expect(await fetchLinks(inviter.token)).toHaveLength(1);
  });

  it('joins a circle link and refuses the inviter redeeming their own link', async () => {
    const inviter = await backend.createPlayer({ nickname: 'Organiser' });
    const guest = await backend.createPlayer();
    await backend.control('POST', '/circles', { id: 'circle-1', name: 'Rowers', members: [{ playerId: inviter.playerId, role: 'Owner' }] });
    const issued = (await backend.control('POST', '/links', {
      playerId: inviter.playerId,
      target: 'circle',
      identityId: 'id-org',
      circleId: 'circle-1',
      circleName: 'Rowers',
      circleType: 'Community',
      circleMemberCount: 7,
    })) as { token: string };
    expect(await resolveLink(issued.token)).toMatchObject({
      target: 'circle',
      name: 'Organiser',
      circleName: 'Rowers',
      circleType: 'Community',
      circleMemberCount: 7,
    });
    expect(await redeemLink(guest.token, issued.token, 'id-guest')).toMatchObject({ status: 'ok', name: 'Rowers', circleId: 'circle-1' });
    expect((await fetchCircles(guest.token)).items.map((c) => c.id)).toEqual(['circle-1']);
    expect(await redeemLink(inviter.token, issued.token, 'id-org')).toMatchObject({ status: 'failed', code: 'connection_self' });
  });

  it('encodes a join token as one path segment and refuses dot segments before sending', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/links/resolve/a%2F..%2Fb', status: 200, body: { target: 'circle' } });
    expect((await resolveLink('a/../b')).target).toBe('circle');
    const refused = await apiFailure(resolveLink('..'));
    expect(refused).toMatchObject({ kind: 'client', code: 'invalid_path_segment' });
    expect(isLinkGone(refused)).toBe(true);
  });

  it('withdraws a link: it no longer resolves, and a redemption fails with its code', async () => {
    const inviter = await backend.createPlayer();
    const guest = await backend.createPlayer();
    const issued = await issueLink(inviter.token, { target: 'identity', identityId: 'id-1' });
    const [listed] = (await fetchLinks(inviter.token)) as Array<{ id: string }>;
    await revokeLink(inviter.token, listed?.id ?? '');
    const gone = await apiFailure(resolveLink(tokenOf(issued.url)));
    expect(gone).toMatchObject({ kind: 'client', status: 404, code: 'link_not_found' });
    expect(isLinkGone(gone)).toBe(true);
    expect(await redeemLink(guest.token, tokenOf(issued.url), 'id-2')).toMatchObject({ status: 'failed', code: 'link_not_found' });
  });

  it('remembers a visit anonymously and hands it to the matching platform once', async () => {
    const inviter = await backend.createPlayer();
    const issued = await issueLink(inviter.token, { target: 'identity', identityId: 'id-1' });
    const joinToken = tokenOf(issued.url);
    await rememberLinkVisit(joinToken, 'android');
    expect(await claimPendingLink('ios')).toBeNull();
    expect(await claimPendingLink('android')).toMatchObject({ token: joinToken });
    expect(await claimPendingLink('android')).toBeNull();
    expect(await claimReferrerLink(encodeURIComponent(`op_token=${joinToken}`))).toMatchObject({ token: joinToken });
    expect(await claimReferrerLink('utm_source=elsewhere')).toBeNull();
  });

  it('fails an issued link without an address rather than sharing nothing', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/links', status: 200, body: { id: 'x' } });
    expect(await apiFailure(issueLink('any', { target: 'identity', identityId: 'i' }))).toMatchObject({ kind: 'parse' });
  });
});

describe('isLinkGone', () => {
  it.each([
    ['a 404', new ApiError('client', 'x', { status: 404 }), true],
    ['a 410', new ApiError('client', 'x', { status: 410 }), true],
    ['a 400', new ApiError('client', 'x', { status: 400 }), true],
    ['a refused segment', new ApiError('client', 'x', { code: 'invalid_path_segment' }), true],
    ['no connection', new ApiError('network', 'x'), false],
    ['a time-out', new ApiError('timeout', 'x'), false],
    ['a server failure', new ApiError('server', 'x', { status: 503 }), false],
    ['an unreadable answer', new ApiError('parse', 'x'), false],
    ['a rate limit', new ApiError('client', 'x', { status: 429 }), false],
    ['a request time-out', new ApiError('client', 'x', { status: 408 }), false],
    ['an error of the page', new Error('x'), false],
  ])('%s: %s', (_label, error, gone) => {
    expect(isLinkGone(error)).toBe(gone);
  });
});
