import { TALK_RECORD_MODES, type TalkRecordMode, type TalkSession } from '../api/talk.ts';
import { formatDate } from '../api/time.ts';
import { ownEntry } from '../platform/records.ts';

type Translate = (key: string, params?: Record<string, string | number>) => string;

/** The record's name, else what it is while it runs or once it has ended. */
export function sessionTitle(session: Pick<TalkSession, 'name' | 'endedUtc'>, t: Translate): string {
  if (session.name) return session.name;
  return session.endedUtc ? t('app.talk.sessionUntitled') : t('app.talk.sessionUntitledLive');
}

/** The start as the locale's date (numeric year, short month, numeric day) and its time. */
export function sessionWhen(session: Pick<TalkSession, 'startedUtc'>, locale: string): string {
  const date = formatDate(session.startedUtc, locale, 'shortDate');
  return date === '' ? '' : `${date} ${formatDate(session.startedUtc, locale, 'clockTime')}`;
}

/** Whole seconds from start to end of an ended record; null while it runs or when not positive. */
export function sessionDuration(session: Pick<TalkSession, 'startedUtc' | 'endedUtc'>): number | null {
  if (!session.endedUtc) return null;
  const seconds = Math.round((Date.parse(session.endedUtc) - Date.parse(session.startedUtc)) / 1000);
  return Number.isFinite(seconds) && seconds > 0 ? seconds : null;
}

/** A duration in seconds, minutes or hours and minutes, minutes rounded (60 of them are an hour). */
export function formatTalkDuration(seconds: number, t: Translate): string {
  const total = Math.max(0, Math.round(Number.isFinite(seconds) ? seconds : 0));
  let hours = Math.floor(total / 3600);
  let minutes = Math.round((total - hours * 3600) / 60);
  if (minutes === 60) {
    hours += 1;
    minutes = 0;
  }
  if (hours === 0 && minutes === 0) return t('app.talk.durationSeconds', { seconds: total });
  if (hours === 0) return t('app.talk.durationMinutes', { minutes });
  if (minutes === 0) return t('app.talk.durationHours', { hours });
  return t('app.talk.durationHoursMinutes', { hours, minutes });
}

const MODE_KEYS: Record<TalkRecordMode, string> = {
  Text: 'app.talk.modeText',
  Voice: 'app.talk.modeVoice',
  Video: 'app.talk.modeVideo',
  RealLife: 'app.talk.modeRealLife',
};

export function modeLabel(mode: string, t: Translate): string {
  const key = ownEntry(MODE_KEYS, mode);
  return key ? t(key) : '';
}

/** A language tag's base: trimmed, lower case, up to the first hyphen or underscore. */
export function languageBase(tag: string): string {
  return tag.trim().toLowerCase().split(/[-_]/)[0] ?? '';
}

/** The chosen modes after pressing one: it toggles, and none left means all four again. */
export function toggledModes(chosen: readonly TalkRecordMode[], mode: TalkRecordMode): TalkRecordMode[] {
  const next = chosen.includes(mode) ? chosen.filter((m) => m !== mode) : [...chosen, mode];
  return next.length === 0 ? [...TALK_RECORD_MODES] : TALK_RECORD_MODES.filter((m) => next.includes(m));
}
