import { describe, expect, it } from 'vitest';
import {
  accountScope,
  circleParams,
  circleScope,
  inheritKey,
  parseScope,
  pickScreenScope,
  scopeParams,
  screenScopeSetup,
  type RouteParams,
} from './scope.ts';

const PLAYER = 'player-1';

describe('parseScope', () => {
  it.each<[string, RouteParams, string, { scopeKind: string; scopeId: string }]>([
    ['no parameters: the account', {}, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['an identity', { scopeKind: 'Identity', scopeId: 'id-1' }, PLAYER, { scopeKind: 'Identity', scopeId: 'id-1' }],
    ['a membership', { scopeKind: 'CircleMembership', scopeId: 'm-1' }, PLAYER, { scopeKind: 'CircleMembership', scopeId: 'm-1' }],
    ['nearby as an identity', { scopeKind: 'Nearby', scopeId: 'id-1' }, PLAYER, { scopeKind: 'Nearby', scopeId: 'id-1' }],
    ['an unknown kind counts as the account', { scopeKind: 'Planet', scopeId: 'x' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['a kind in another case is unknown', { scopeKind: 'identity', scopeId: 'id-1' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['the account ignores a route id', { scopeKind: 'Member', scopeId: 'someone-else' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    // Without an id the player id would be sent as an identity or membership id.
    ['an identity without id falls back to the account', { scopeKind: 'Identity' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['a membership with an empty id falls back to the account', { scopeKind: 'CircleMembership', scopeId: '' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['nearby without id falls back to the account', { scopeKind: 'Nearby' }, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['no player id yet', {}, '', { scopeKind: 'Member', scopeId: '' }],
  ])('%s', (_case, params, playerId, expected) => {
    expect(parseScope(params, playerId)).toEqual(expected);
  });

  it('round-trips through scopeParams', () => {
    const scope = { scopeKind: 'Nearby' as const, scopeId: 'id-9' };
    expect(parseScope(scopeParams(scope), PLAYER)).toEqual(scope);
  });
});

describe('circleParams', () => {
  it.each([
    ['nothing without a circle', null, {}],
    ['nothing without a membership id', { membershipId: '', identityId: 'id-1', name: 'Choir' }, {}],
    ['the membership alone', { membershipId: 'm-1', identityId: null, name: null }, { membershipId: 'm-1' }],
    ['identity and name when present', { membershipId: 'm-1', identityId: 'id-1', name: 'Choir' }, { membershipId: 'm-1', identityId: 'id-1', name: 'Choir' }],
    ['an empty name is left out', { membershipId: 'm-1', identityId: 'id-1', name: '' }, { membershipId: 'm-1', identityId: 'id-1' }],
  ])('%s', (_case, circle, expected) => {
    expect(circleParams(circle)).toEqual(expected);
  });
});

describe('inheritKey', () => {
  it.each([
    ['Member', null],
    ['Identity', 'app.orvantance.inherit'],
    ['CircleMembership', 'app.orvantance.inheritIdentity'],
    ['Nearby', 'app.orvantance.inheritIdentity'],
  ] as const)('%s', (kind, key) => {
    expect(inheritKey(kind)).toBe(key);
  });
});

describe('the choosers', () => {
  const synced = { id: 'id-1' };
  const placeholder = { id: 'local-abcd1234' };
  it.each([
    ['identity level with a synced identity', 'identity', synced, PLAYER, { scopeKind: 'Identity', scopeId: 'id-1' }],
    ['identity level with a placeholder: the account', 'identity', placeholder, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['identity level without identity: the account', 'identity', null, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['member level', 'member', synced, PLAYER, { scopeKind: 'Member', scopeId: PLAYER }],
    ['no player id: no scope', 'member', synced, null, null],
  ] as const)('account: %s', (_case, level, selected, playerId, expected) => {
    expect(accountScope(level, selected, playerId)).toEqual(expected);
  });

  it.each([
    ['circle level', 'circle', 'm-1', 'id-1', { scopeKind: 'CircleMembership', scopeId: 'm-1' }],
    ['circle level without membership: the account', 'circle', null, 'id-1', { scopeKind: 'Member', scopeId: PLAYER }],
    ['identity level: the identity used in the circle', 'identity', 'm-1', 'id-1', { scopeKind: 'Identity', scopeId: 'id-1' }],
    ['identity level without identity: the account', 'identity', 'm-1', null, { scopeKind: 'Member', scopeId: PLAYER }],
    ['member level', 'member', 'm-1', 'id-1', { scopeKind: 'Member', scopeId: PLAYER }],
  ] as const)('circle: %s', (_case, level, membershipId, identityId, expected) => {
    expect(circleScope(level, membershipId, identityId, PLAYER)).toEqual(expected);
  });
});

describe('the scope of a settings or engine screen', () => {
  const identity = { scopeKind: 'Identity' as const, scopeId: 'selected' };
  const member = { scopeKind: 'Member' as const, scopeId: PLAYER };
  const membership = { scopeKind: 'CircleMembership' as const, scopeId: 'm-1' };

  it.each([
    ['an identity route shows the selected identity', { scopeKind: 'Identity', scopeId: 'route-id' }, 'identity', membership, identity, identity],
    ['an account route starts the account chooser at the account', { scopeKind: 'Member' }, 'member', membership, member, member],
    ['nearby keeps the route scope', { scopeKind: 'Nearby', scopeId: 'id-7' }, 'identity', membership, identity, { scopeKind: 'Nearby', scopeId: 'id-7' }],
    ['in a circle the circle chooser decides', { scopeKind: 'CircleMembership', membershipId: 'm-1' }, 'identity', membership, identity, membership],
    ['without a chooser scope the route scope', { scopeKind: 'Identity', scopeId: 'route-id' }, 'identity', null, null, { scopeKind: 'Identity', scopeId: 'route-id' }],
  ] as const)('%s', (_case, params, accountInitial, circleChoice, accountChoice, expected) => {
    const setup = screenScopeSetup(params, PLAYER);
    expect(setup.accountInitial).toBe(accountInitial);
    expect(pickScreenScope(setup, circleChoice, accountChoice)).toEqual(expected);
  });

  it.each([
    // A circle screen opens its matching with the kind and the membership, without a scope id.
    ['a membership route without scope id', { scopeKind: 'CircleMembership', membershipId: 'm-1' }, 'circle'],
    ['an identity route', { scopeKind: 'Identity', scopeId: 'id-1', membershipId: 'm-1' }, 'identity'],
    ['an account route', { scopeKind: 'Member', scopeId: PLAYER, membershipId: 'm-1' }, 'member'],
    ['an unknown kind', { scopeKind: 'x', membershipId: 'm-1' }, 'member'],
  ] as const)('the circle chooser starts from %s', (_case, params, level) => {
    expect(screenScopeSetup(params, PLAYER).circleInitial).toBe(level);
  });

  it('reads the circle context, an empty identity counting as none', () => {
    expect(screenScopeSetup({ membershipId: 'm-1', identityId: '', name: 'Choir' }, PLAYER).circle).toEqual({
      membershipId: 'm-1',
      identityId: null,
      name: 'Choir',
    });
    expect(screenScopeSetup({ identityId: 'id-1' }, PLAYER).circle).toBeNull();
  });
});
