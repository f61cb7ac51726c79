import { useCallback, useEffect, useState } from 'react';
import { isNotFound } from '../api/apiError.ts';
import { fetchMeet, isMeetOpen, type MeetRecord } from '../api/meet.ts';
import { errorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard, type AnswerGuard } from '../state/answerGuard.ts';

export const MEET_POLL_MS = 5_000;

export interface MeetRecordState {
  record: MeetRecord | null;
  loadError: string | null;
  /** Replaces the record with a newer answer (an action's or a position report's). */
  take(record: MeetRecord, ticket: ReturnType<AnswerGuard['take']>): void;
  guard: AnswerGuard;
  reload(): Promise<void>;
}

/** One meet request, fetched when opened and again every 5 seconds while it is open or a meeting is live. */
export function useMeetRecord(id: string | null, token: string | null): MeetRecordState {
  const { t } = useTranslation();
  const guard = useAnswerGuard(id, token);
  const [record, setRecord] = useState<MeetRecord | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);

  const take = useCallback((next: MeetRecord, ticket: ReturnType<AnswerGuard['take']>) => {
    if (ticket.apply()) setRecord(next);
  }, []);

  const reload = useCallback(async () => {
    if (!id || !token) return;
    const ticket = guard.take();
    try {
      const next = await fetchMeet({ token, id });
      if (ticket.apply()) {
        setRecord(next);
        setLoadError(null);
      }
    } catch (error) {
      if (!ticket.applicable) return;
      // Gone: a copy fetched earlier must not stand for it, with its map and its buttons.
      if (isNotFound(error)) setRecord(null);
      setLoadError(errorText(error, t));
    }
  }, [id, token, guard, t]);

  useEffect(() => {
    setRecord(null);
    setLoadError(null);
    void reload();
  }, [reload]);

  const polling = record === null || isMeetOpen(record) || record.realLife?.live === true;
  useEffect(() => {
    if (!polling) return;
    const timer = setInterval(() => void reload(), MEET_POLL_MS);
    return () => clearInterval(timer);
  }, [polling, reload]);

  return { record, loadError, take, guard, reload };
}
