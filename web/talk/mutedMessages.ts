import { useCallback, useMemo, useRef } from 'react';
import { unmuteInCircle } from '../api/circles.ts';
import { muteViewOf, NudgeClock, participantOfUser, playerIdOf, type TalkMuting } from './muting.ts';
import type { ChatMessage } from './sdk/types.ts';

export type MessageDecision = 'show' | 'hide' | 'nudge';

export interface MutedMessagesPolicy {
  hidden: ReadonlySet<string>;
  nameFor(userId: string): string;
  /** An unmute the member may run for this sender, or null. */
  unmuteFor(userId: string): (() => Promise<void>) | null;
}

const lower = (id: string) => id.toLowerCase();

export function mutedMessagesPolicy(hiddenUserIds: readonly string[], muting: TalkMuting): MutedMessagesPolicy {
  const hidden = new Set(hiddenUserIds.map(lower));
  return {
    hidden,
    nameFor: (userId) => participantOfUser(userId, muting.participants)?.name ?? '',
    unmuteFor(userId) {
      const { token, circleId } = muting;
      if (!token || !circleId) return null;
      const playerId = playerIdOf(userId, muting.participants);
      if (!playerId) return null;
      const view = muteViewOf(playerId, muting.mutes, muting.myPlayerId);
      const lift = view.personal ?? (muting.canManage ? view.everyone : null);
      if (!lift) return null;
      return async () => {
        await unmuteInCircle(token, circleId, lift.id);
        await muting.refresh();
      };
    },
  };
}

export function useMutedMessagesPolicy(hiddenUserIds: readonly string[], muting: TalkMuting): MutedMessagesPolicy {
  const latest = useRef(muting);
  latest.current = muting;
  const hiddenKey = hiddenUserIds.join('|');
  // Rebuilt only when the hidden ids, the manage right or the number of mutes change.
  return useMemo(
    () => mutedMessagesPolicy(hiddenKey === '' ? [] : hiddenKey.split('|'), latest.current),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [hiddenKey, muting.canManage, muting.mutes.length],
  );
}

/**
 * Decides each message of a hidden sender once: a nudge for the first one and for each one
 * created at least five minutes after the last nudge, the others hidden. The decision is
 * kept per message id, so drawing the list again never turns a shown nudge into nothing.
 */
export class MutedMessageDecider {
  private readonly clock = new NudgeClock();
  private readonly decided = new Map<string, MessageDecision>();

  decide(message: ChatMessage, policy: MutedMessagesPolicy): MessageDecision {
    const sender = message.userId;
    if (!sender || !policy.hidden.has(lower(sender))) return 'show';
    if (!policy.unmuteFor(sender)) return 'hide';
    const known = this.decided.get(message.id);
    if (known) return known;
    const created = message.createdAt ? Date.parse(message.createdAt) : Number.NaN;
    const decision: MessageDecision = this.clock.attempt(lower(sender), Number.isFinite(created) ? created : Date.now()) ? 'nudge' : 'hide';
    this.decided.set(message.id, decision);
    return decision;
  }
}

export function useMutedMessageDecision(policy: MutedMessagesPolicy): (message: ChatMessage) => MessageDecision {
  const decider = useRef<MutedMessageDecider | null>(null);
  decider.current ??= new MutedMessageDecider();
  return useCallback((message: ChatMessage) => (decider.current as MutedMessageDecider).decide(message, policy), [policy]);
}
