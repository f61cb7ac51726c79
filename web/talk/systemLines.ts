import { always, anyText, finite, flag, or, shape } from '../api/answer.ts';
import { instantOf } from '../api/time.ts';
import { memberText } from '../ui/index.ts';
import type { ChatMessage } from './sdk/types.ts';

type Translate = (key: string, params?: Record<string, string | number>) => string;

const words = or(anyText, '');

/**
 * The fields the backend writes on a line of its own, as the chat service hands them over
 * (any member's client can write fields on a message too): texts, or empty.
 */
export const readSystemLine = always(
  shape({ op_kind: words, op_name: words, op_other: words, op_mode: words, op_title: words, op_seconds: or(finite, 0), op_all: flag, op_utc: words }),
);

/** A message the backend wrote as a line of its own (its kind is set). */
export function isSystemLine(message: ChatMessage): boolean {
  return readSystemLine(message.fields).op_kind !== '';
}

export function isDeleted(message: ChatMessage): boolean {
  return message.type === 'deleted' || !!message.deletedAt;
}

/** The line's text in the member's language, or null for a kind without a text of its own. */
export function systemLineText(message: ChatMessage, t: Translate): string | null {
  const f = readSystemLine(message.fields);
  // A member's name or a title the backend put into the line: clamped as every member text is.
  const named = memberText(f.op_name, 'name');
  const otherNamed = memberText(f.op_other, 'name');
  // A line names someone the backend left unnamed as the word for a member without a name, never as a gap.
  const name = named || t('app.connections.unknownMember');
  const other = otherNamed || t('app.connections.unknownMember');
  const title = memberText(f.op_title, 'title');
  const video = f.op_mode === 'Video';
  const k = (key: string, params: Record<string, string | number> = {}) => t(`app.talk.system.${key}`, params);
  switch (f.op_kind) {
    case 'ended':
      return named === '' ? k('endedAuto') : k('ended', { name });
    case 'started':
      return title === '' ? k('startedUntitled', { name }) : k('started', { name, title });
    case 'entered':
      return k(video ? 'enteredVideo' : 'enteredVoice', { name });
    case 'exited':
      return k(video ? 'exitedVideo' : 'exitedVoice', { name });
    case 'recording_started':
      return k('recordingStarted', { name });
    case 'recording_ended':
      return named === '' ? k('recordingEndedAuto') : k('recordingEnded', { name });
    case 'transcription_started':
      return k('transcriptionStarted', { name });
    case 'transcription_stopped':
      return k('transcriptionStopped', { name });
    case 'real_life_started':
      return k('realLifeStarted', { name, other });
    case 'real_life_ended': {
      const minutes = Math.max(1, Math.round(f.op_seconds / 60));
      return otherNamed === '' ? k('realLifeEndedOne', { name, minutes }) : k('realLifeEnded', { name, other, minutes });
    }
    case 'muted':
      return k(f.op_all ? 'mutedAll' : 'muted', { name, other });
    case 'unmuted':
      return k('unmuted', { name, other });
    default:
      return null;
  }
}

/** When the line's event happened: its own time when valid, else the message's creation. */
export function systemLineWhen(message: ChatMessage): Date | null {
  for (const candidate of [readSystemLine(message.fields).op_utc, message.createdAt]) {
    const date = instantOf(candidate);
    if (date !== null) return date;
  }
  return null;
}

/**
 * How one chat message is drawn. A hidden sender is decided first, so a muted member cannot
 * get text shown by adding the system-line fields to an ordinary message.
 */
export function messageRule(message: ChatMessage, decide: (message: ChatMessage) => 'show' | 'hide' | 'nudge'): 'nothing' | 'nudge' | 'system' | 'message' {
  const decision = decide(message);
  if (decision === 'hide') return 'nothing';
  if (decision === 'nudge') return 'nudge';
  if (isSystemLine(message)) return isDeleted(message) ? 'nothing' : 'system';
  return 'message';
}
