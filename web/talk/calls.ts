import { key, oneOf, shape, text } from '../api/answer.ts';
import { apiPath } from '../api/paths.ts';
import type { TalkTargetKind } from '../api/talk.ts';
import { TALK_TARGET_KINDS } from '../api/talk.ts';
import type { CallSnapshot } from './sdk/types.ts';

export interface TalkTarget {
  kind: TalkTargetKind;
  id: string;
}

/**
 * The custom data the backend set on a call, as the video service hands it over: only a kind
 * the client knows opens a screen, and the id is carried as a query value.
 */
export const readCallTarget = shape({ op_target_kind: key(oneOf(TALK_TARGET_KINDS)), op_target_id: key(text) });

/** The conversation a call belongs to, from the custom data the backend set on it. */
export function targetOf(snapshot: Pick<CallSnapshot, 'custom'>): TalkTarget | null {
  const target = readCallTarget(snapshot.custom);
  return target === null ? null : { kind: target.op_target_kind, id: target.op_target_id };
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
