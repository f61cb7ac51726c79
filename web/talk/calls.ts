import { apiPath } from '../api/paths.ts';
import type { TalkTargetKind } from '../api/talk.ts';
import { TALK_TARGET_KINDS } from '../api/talk.ts';
import type { CallSnapshot } from './sdk/types.ts';

export interface TalkTarget {
  kind: TalkTargetKind;
  id: string;
}

/** The conversation a call belongs to, from the custom data the backend set on it. */
export function targetOf(snapshot: Pick<CallSnapshot, 'custom'>): TalkTarget | null {
  const kind = snapshot.custom.op_target_kind;
  const id = snapshot.custom.op_target_id;
  if (typeof kind !== 'string' || typeof id !== 'string') return null;
  // Only a kind the client knows opens a screen; the id is carried as a query value.
  if (!TALK_TARGET_KINDS.includes(kind as TalkTargetKind) || id === '') return null;
  return { kind: kind as TalkTargetKind, id };
}

export function conversationHref(target: TalkTarget, mode: string): string {
  const query = new URLSearchParams({ kind: target.kind, id: target.id, mode });
  return `/talk/conversation?${query.toString()}`;
}

/** Opens a call's conversation (pushed), in video when the call starts with the camera on. */
export function openConversation(snapshot: Pick<CallSnapshot, 'custom' | 'cameraDefaultOn'>, push: (href: string) => void): void {
  const target = targetOf(snapshot);
  if (!target) return;
  push(conversationHref(target, snapshot.cameraDefaultOn ? 'Video' : 'Voice'));
}

/** A record's screen; the id is one encoded path segment. */
export function sessionHref(id: string): string {
  return apiPath`/talk/session/${id}`;
}

export function sessionsHref(target: TalkTarget): string {
  return `/talk/sessions?${new URLSearchParams({ kind: target.kind, id: target.id }).toString()}`;
}
