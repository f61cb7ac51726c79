import { describe, expect, it } from 'vitest';
import type { TalkMute, TalkParticipant } from '../api/talk.ts';
import { canUnmute, holderName, isHeldMuted, isSilencedForMe, muteViewOf, NudgeClock, NUDGE_EVERY_MS, playerIdOf, viewOfUser, type TalkMuting } from './muting.ts';

const person = (playerId: string, identityId: string, name: string): TalkParticipant => ({
  playerId, identityId, name, isMe: false, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: [], consentedToDeletion: false,
});
const participants = [person('me', 'ID-ME', 'Me'), person('ann', 'Id-Ann', 'Ann'), person('bob', 'id-bob', 'Bob')];
const mute = (id: string, playerId: string, forEveryone: boolean, byPlayerId: string, byName?: string): TalkMute => ({ id, playerId, forEveryone, byPlayerId, ...(byName ? { byName } : {}) });

function context(over: Partial<TalkMuting> = {}): TalkMuting {
  return { kind: 'Circle', sessionId: 's1', circleId: 'c1', canManage: false, mutes: [], myPlayerId: 'me', myIdentityId: 'id-me', token: 't', participants, refresh: async () => undefined, ...over };
}

describe('mute model', () => {
  it('finds the player of a service user id ignoring case', () => {
    expect(playerIdOf('ID-ANN', participants)).toBe('ann');
    expect(playerIdOf('nobody', participants)).toBeNull();
  });

  it.each([
    // mutes, view of ann (personal, everyone), silenced, can unmute (may manage / may not)
    { name: 'my personal mute', mutes: [mute('p', 'ann', false, 'me')], personal: 'p', everyone: null, silenced: true, manage: true, noManage: true },
    { name: "another member's personal mute", mutes: [mute('p', 'ann', false, 'bob')], personal: null, everyone: null, silenced: false, manage: false, noManage: false },
    { name: 'a mute for everyone', mutes: [mute('e', 'ann', true, 'bob')], personal: null, everyone: 'e', silenced: true, manage: true, noManage: false },
    { name: 'both', mutes: [mute('e', 'ann', true, 'bob'), mute('p', 'ann', false, 'me')], personal: 'p', everyone: 'e', silenced: true, manage: true, noManage: true },
    { name: 'a mute of someone else', mutes: [mute('x', 'bob', true, 'me')], personal: null, everyone: null, silenced: false, manage: false, noManage: false },
  ])('$name', ({ mutes, personal, everyone, silenced, manage, noManage }) => {
    const view = muteViewOf('ann', mutes, 'me');
    expect([view.personal?.id ?? null, view.everyone?.id ?? null]).toEqual([personal, everyone]);
    expect(isSilencedForMe(view)).toBe(silenced);
    expect([canUnmute(view, true), canUnmute(view, false)]).toEqual([manage, noManage]);
  });

  it('knows circle mutes only in circle conversations', () => {
    const mutes = [mute('p', 'ann', false, 'me')];
    expect(viewOfUser('id-ann', context({ mutes })).personal?.id).toBe('p');
    expect(viewOfUser('id-ann', context({ mutes, kind: 'Connection' })).personal).toBeNull();
  });

  it.each([
    { name: 'no send-audio capability', canSend: false, over: {}, held: true, holder: '' },
    { name: 'muted for everyone, maker named', canSend: true, over: { mutes: [mute('e', 'me', true, 'bob', 'Bobby')] }, held: true, holder: 'Bobby' },
    { name: 'muted for everyone, maker from the participants', canSend: true, over: { mutes: [mute('e', 'me', true, 'ann')] }, held: true, holder: 'Ann' },
    { name: 'muted for everyone by someone unknown', canSend: true, over: { mutes: [mute('e', 'me', true, 'ghost')] }, held: true, holder: '' },
    { name: 'a personal mute of me is not a hold', canSend: true, over: { mutes: [mute('p', 'me', false, 'ann')] }, held: false, holder: '' },
    // In a connection conversation the other participant is not known to be the muter.
    { name: 'connection, no capability', canSend: false, over: { kind: 'Connection' as const, circleId: null }, held: true, holder: '' },
  ])('held muted: $name', ({ canSend, over, held, holder }) => {
    const muting = context(over);
    expect(isHeldMuted(canSend, muting)).toBe(held);
    expect(holderName(muting)).toBe(holder);
  });

  it('grants a nudge at most once per interval per key, again at once after clearing', () => {
    const clock = new NudgeClock();
    expect(clock.attempt('u', 1_000)).toBe(true);
    expect(clock.attempt('u', 1_000 + NUDGE_EVERY_MS - 1)).toBe(false);
    expect(clock.attempt('v', 1_001)).toBe(true);
    expect(clock.attempt('u', 1_000 + NUDGE_EVERY_MS)).toBe(true);
    clock.clear('u');
    expect(clock.attempt('u', 1_000 + NUDGE_EVERY_MS + 1)).toBe(true);
  });
});
