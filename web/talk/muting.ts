import type { TalkMute, TalkParticipant, TalkTargetKind } from '../api/talk.ts';

export const NUDGE_EVERY_MS = 300_000;
/** The custom call event a member held muted sends when they speak. */
export const WANTS_TO_SPEAK_EVENT = 'op_wants_to_speak';

/** The mutes both conversation views share, as the conversation screen builds them. */
export interface TalkMuting {
  kind: TalkTargetKind;
  /** The current record's id; empty text without one. */
  sessionId: string;
  circleId: string | null;
  canManage: boolean;
  mutes: readonly TalkMute[];
  myPlayerId: string | null;
  /** Null for a placeholder identity. */
  myIdentityId: string | null;
  token: string | null;
  participants: readonly TalkParticipant[];
  /** One heartbeat now, which brings the record's new mutes. */
  refresh(): Promise<void>;
}

export interface MuteView {
  personal: TalkMute | null;
  everyone: TalkMute | null;
}

export const NO_MUTES: MuteView = { personal: null, everyone: null };

const sameId = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();

/** The player behind a service user id (the identity a participant acts as), or null. */
export function playerIdOf(userId: string, participants: readonly TalkParticipant[]): string | null {
  return participants.find((p) => typeof p.identityId === 'string' && sameId(p.identityId, userId))?.playerId ?? null;
}

export function participantOfUser(userId: string, participants: readonly TalkParticipant[]): TalkParticipant | null {
  return participants.find((p) => typeof p.identityId === 'string' && sameId(p.identityId, userId)) ?? null;
}

export function muteViewOf(playerId: string, mutes: readonly TalkMute[], myPlayerId: string | null): MuteView {
  return {
    personal: mutes.find((m) => m.playerId === playerId && !m.forEveryone && m.byPlayerId === myPlayerId) ?? null,
    everyone: mutes.find((m) => m.playerId === playerId && m.forEveryone) ?? null,
  };
}

export function isSilencedForMe(view: MuteView): boolean {
  return view.personal !== null || view.everyone !== null;
}

export function canUnmute(view: MuteView, mayManage: boolean): boolean {
  return view.personal !== null || (view.everyone !== null && mayManage);
}

/** The mute view of a call participant: circle mutes only exist in circle conversations. */
export function viewOfUser(userId: string, muting: TalkMuting): MuteView {
  if (muting.kind !== 'Circle') return NO_MUTES;
  const playerId = playerIdOf(userId, muting.participants);
  return playerId === null ? NO_MUTES : muteViewOf(playerId, muting.mutes, muting.myPlayerId);
}

/** The mute for everyone that names this member in a circle conversation, or null. */
export function myMuteForEveryone(muting: TalkMuting): TalkMute | null {
  if (muting.kind !== 'Circle' || muting.myPlayerId === null) return null;
  return muting.mutes.find((m) => m.forEveryone && m.playerId === muting.myPlayerId) ?? null;
}

/** Held muted: the call withholds sending audio, or a circle mute for everyone names the member. */
export function isHeldMuted(canSendAudio: boolean, muting: TalkMuting): boolean {
  return !canSendAudio || myMuteForEveryone(muting) !== null;
}

/**
 * Who holds the member muted, for the controls: only someone actually known to have muted
 * them (the maker of a circle mute for everyone); anyone else would be a guess, so the
 * controls then say "You are muted".
 */
export function holderName(muting: TalkMuting): string {
  const mute = myMuteForEveryone(muting);
  if (!mute) return '';
  if (mute.byName) return mute.byName;
  return muting.participants.find((p) => p.playerId === mute.byPlayerId)?.name ?? '';
}

/** Grants a key at most once per NUDGE_EVERY_MS. */
export class NudgeClock {
  private readonly granted = new Map<string, number>();

  attempt(key: string, moment: number = Date.now()): boolean {
    const last = this.granted.get(key);
    if (last !== undefined && moment - last < NUDGE_EVERY_MS) return false;
    this.granted.set(key, moment);
    return true;
  }

  clear(key: string): void {
    this.granted.delete(key);
  }
}
