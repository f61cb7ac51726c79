import type { TalkMode, TalkTargetKind } from '../api/talk.ts';

/** The picker's mode: `Voice` or `Video`, anything else counts as `Text`. */
export function pickerMode(value: string | null): TalkMode {
  return value === 'Voice' || value === 'Video' ? value : 'Text';
}

/** The conversation's kind: `Circle` or `Introduction`, anything else counts as `Connection`. */
export function conversationKind(value: string | null): TalkTargetKind {
  return value === 'Circle' || value === 'Introduction' ? value : 'Connection';
}

/** A records-list kind must be one of the three, else no target filter applies. */
export function listKind(value: string | null): TalkTargetKind | null {
  return value === 'Connection' || value === 'Circle' || value === 'Introduction' ? value : null;
}

/** The records list and a record are read from the backend alone: they need no chat connection. */
export function needsTalkConnection(pathname: string): boolean {
  const path = pathname.replace(/\/+$/, '');
  return !(path === '/talk/sessions' || path.startsWith('/talk/session/'));
}
