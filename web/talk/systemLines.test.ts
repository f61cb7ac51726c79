import { describe, expect, it } from 'vitest';
import { t } from '../i18n/index.ts';
import type { TalkMute, TalkParticipant } from '../api/talk.ts';
import { MutedMessageDecider, mutedMessagesPolicy } from './mutedMessages.ts';
import type { TalkMuting } from './muting.ts';
import type { ChatMessage } from './sdk/types.ts';
import { messageRule, systemLineText, systemLineWhen } from './systemLines.ts';

const message = (fields: Record<string, unknown>, over: Partial<ChatMessage> = {}): ChatMessage => ({
  id: `m${Math.random()}`, userId: 'sys', createdAt: '2026-03-01T10:00:00Z', type: 'regular', deletedAt: null, text: 'own text', fields, ...over,
});

describe('system lines', () => {
  it.each([
    [{ op_kind: 'ended', op_name: 'Ann' }, 'Ann has ended the conversation'],
    [{ op_kind: 'ended' }, 'The conversation has ended'],
    [{ op_kind: 'started', op_name: 'Ann', op_title: 'Plans' }, 'Ann has started a new conversation: Plans'],
    [{ op_kind: 'entered', op_name: 'Ann', op_mode: 'Video' }, 'Ann has entered video chat'],
    [{ op_kind: 'entered', op_name: 'Ann', op_mode: 'Voice' }, 'Ann has entered voice chat'],
    [{ op_kind: 'exited', op_name: 'Ann' }, 'Ann has exited voice chat'],
    [{ op_kind: 'recording_started', op_name: 'Ann' }, 'Ann has started a recording'],
    [{ op_kind: 'recording_ended', op_name: 42 }, 'The recording has ended'],
    [{ op_kind: 'transcription_started', op_name: 'Ann' }, 'Ann has started writing this conversation down'],
    [{ op_kind: 'transcription_stopped', op_name: 'Ann' }, 'Ann has stopped writing this conversation down'],
    [{ op_kind: 'real_life_started', op_name: 'Ann', op_other: 'Bob' }, 'Ann meets Bob in real life'],
    [{ op_kind: 'real_life_ended', op_name: 'Ann', op_other: 'Bob', op_seconds: 89 }, 'Ann and Bob met in real life for 1 min'],
    [{ op_kind: 'real_life_ended', op_name: 'Ann', op_other: 'Bob', op_seconds: 90 }, 'Ann and Bob met in real life for 2 min'],
    [{ op_kind: 'real_life_ended', op_name: 'Ann', op_seconds: '600' }, 'Ann met in real life for 1 min'],
    [{ op_kind: 'muted', op_name: 'Ann', op_other: 'Bob', op_all: true }, 'Ann muted Bob for everyone'],
    [{ op_kind: 'muted', op_name: 'Ann', op_other: 'Bob', op_all: 'true' }, 'Ann muted Bob'],
    [{ op_kind: 'unmuted', op_name: 'Ann', op_other: 'Bob' }, 'Ann unmuted Bob'],
    [{ op_kind: 'something_new' }, null],
  ])('%j', (fields, expected) => {
    expect(systemLineText(message(fields), t)).toBe(expected);
  });

  it('times a line by its own valid time, else by the message', () => {
    expect(systemLineWhen(message({ op_utc: '2026-03-01T12:30:00Z' }))?.toISOString()).toBe('2026-03-01T12:30:00.000Z');
    expect(systemLineWhen(message({ op_utc: 'yesterday' }))?.toISOString()).toBe('2026-03-01T10:00:00.000Z');
    expect(systemLineWhen(message({}, { createdAt: null }))).toBeNull();
  });
});

const person = (playerId: string, identityId: string, name: string): TalkParticipant => ({
  playerId, identityId, name, isMe: false, joinedUtc: '', leftUtc: null, talkSeconds: 0, modesUsed: [], consentedToDeletion: false,
});

function circleMuting(mutes: TalkMute[], canManage = false, kind: TalkMuting['kind'] = 'Circle'): TalkMuting {
  return {
    kind, sessionId: 's', circleId: kind === 'Circle' ? 'c' : null, canManage, mutes, myPlayerId: 'me', myIdentityId: 'id-me', token: 'tok',
    participants: [person('me', 'id-me', 'Me'), person('ann', 'id-ann', 'Ann')], refresh: async () => undefined,
  };
}

describe('message rule', () => {
  const personal = [{ id: 'p', playerId: 'ann', forEveryone: false, byPlayerId: 'me' }];
  const forAll = [{ id: 'e', playerId: 'ann', forEveryone: true, byPlayerId: 'boss' }];

  it.each([
    { name: 'ordinary message of a member not hidden', msg: message({}, { userId: 'id-bob' }), mutes: personal, manage: false, rule: 'message' },
    { name: 'message without a sender', msg: message({}, { userId: null }), mutes: personal, manage: false, rule: 'message' },
    { name: 'system line', msg: message({ op_kind: 'ended', op_name: 'Ann' }), mutes: personal, manage: false, rule: 'system' },
    { name: 'deleted system line', msg: message({ op_kind: 'ended' }, { type: 'deleted' }), mutes: [], manage: false, rule: 'nothing' },
    { name: 'system line with a deletion mark', msg: message({ op_kind: 'ended' }, { deletedAt: '2026-03-01T10:00:00Z' }), mutes: [], manage: false, rule: 'nothing' },
    { name: 'personally muted sender: nudge', msg: message({}, { userId: 'ID-ANN' }), mutes: personal, manage: false, rule: 'nudge' },
    { name: 'forged system line from a muted sender', msg: message({ op_kind: 'unmuted', op_name: 'Boss', op_other: 'Ann' }, { userId: 'id-ann' }), mutes: personal, manage: false, rule: 'nudge' },
    { name: 'muted for everyone, may not manage: hidden', msg: message({ op_kind: 'ended' }, { userId: 'id-ann' }), mutes: forAll, manage: false, rule: 'nothing' },
    { name: 'muted for everyone, may manage: nudge', msg: message({}, { userId: 'id-ann' }), mutes: forAll, manage: true, rule: 'nudge' },
  ])('$name', ({ msg, mutes, manage, rule }) => {
    const muting = circleMuting(mutes, manage);
    const policy = mutedMessagesPolicy(['id-ann'], muting);
    const decider = new MutedMessageDecider();
    expect(messageRule(msg, (m) => decider.decide(m, policy))).toBe(rule);
  });

  it('hides a hidden sender without a nudge in connection conversations', () => {
    const policy = mutedMessagesPolicy(['id-ann'], circleMuting(personal, false, 'Connection'));
    expect(new MutedMessageDecider().decide(message({}, { userId: 'id-ann' }), policy)).toBe('hide');
  });

  it('nudges the first message and each one five minutes after the last nudge, and keeps each decision', () => {
    const policy = mutedMessagesPolicy(['id-ann'], circleMuting(personal));
    const decider = new MutedMessageDecider();
    const at = (id: string, minutes: number) => message({}, { id, userId: 'id-ann', createdAt: new Date(Date.UTC(2026, 2, 1, 10, minutes)).toISOString() });
    const list = [at('a', 0), at('b', 1), at('c', 4), at('d', 5), at('e', 9), at('f', 10)];
    const first = list.map((m) => decider.decide(m, policy));
    expect(first).toEqual(['nudge', 'hide', 'hide', 'nudge', 'hide', 'nudge']);
    // Drawn again (a re-render): the same lines, not the clock's second opinion.
    expect(list.map((m) => decider.decide(m, policy))).toEqual(first);
  });
});
