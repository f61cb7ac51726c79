import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '../api/apiError.ts';
import { errorText } from '../api/errorText.ts';
import { calendarDayText } from '../api/time.ts';
import { fetchEngineReading } from '../api/orvantance.ts';
import type { EngineReading } from '../api/orvantanceRecords.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';

// Ready readings for the life of the page, one per engine and local day. The backend writes
// a reading once a day, so a ready one is not asked for again until tomorrow (or a retry);
// one still resolving or unavailable is asked for on every visit. Kept per member: whoever
// signs in next on this device never sees the reading of the one before.
const cache = new Map<string, Map<string, EngineReading>>();

/** Drops every cached reading; for tests, which share one page between cases. */
export function clearReadingCache(): void {
  cache.clear();
}

function cached(member: string, key: string): EngineReading | null {
  return cache.get(member)?.get(key) ?? null;
}

function remember(member: string, key: string, reading: EngineReading): void {
  let readings = cache.get(member);
  if (!readings) {
    readings = new Map();
    cache.set(member, readings);
  }
  readings.set(key, reading);
}

/** The cache key of an engine's reading on a local day. */
export function readingCacheKey(engineKey: string, day: string): string {
  return `${engineKey}|${day}`;
}

function isMissingReading(error: unknown): boolean {
  return error instanceof ApiError && (error.code === 'reading_not_found' || error.status === 404);
}

export interface EngineReadingHook {
  reading: EngineReading | null;
  loading: boolean;
  error: string | null;
  /** The backend has no reading for this engine: nothing is shown, and it is no error. */
  notFound: boolean;
  /** Fetches again, whatever is cached. */
  reload(): void;
}

interface Shown {
  reading: EngineReading | null;
  loading: boolean;
  error: string | null;
  notFound: boolean;
}

function fresh(member: string, key: string): Shown {
  return { reading: cached(member, key), loading: false, error: null, notFound: false };
}

/**
 * One engine's reading for today: the cached one when it is ready, else fetched one tick
 * after the screen is shown. Leaving the screen (or another member or engine) drops the
 * request in flight and anything it would have shown.
 */
export function useEngineReading(engineKey: string): EngineReadingHook {
  const { token, playerId } = useSocialSession();
  const member = playerId ?? '';
  // Fixed when the screen is first shown: a screen left open past midnight keeps its day.
  const [day] = useState(() => calendarDayText(new Date()));
  const key = readingCacheKey(engineKey, day);
  const view = `${token ?? ''}\u0000${member}\u0000${key}`;
  const guard = useAnswerGuard(view);

  const [shown, setShown] = useState<Shown & { view: string }>(() => ({ ...fresh(member, key), view }));
  // What this render shows: a change of member or engine shows that one's cached entry at once.
  const current: Shown = shown.view === view ? shown : fresh(member, key);

  const latest = useRef({ view, token, member, key, engineKey });
  latest.current = { view, token, member, key, engineKey };
  const inFlight = useRef<AbortController | null>(null);

  const load = useCallback(
    async (force: boolean) => {
      const asking = latest.current;
      if (!asking.token) return;
      const apply = (next: Partial<Shown>) =>
        setShown((previous) => ({
          ...(previous.view === asking.view ? previous : { ...fresh(asking.member, asking.key), view: asking.view }),
          ...next,
        }));
      if (!force) {
        const entry = cached(asking.member, asking.key);
        if (entry !== null) {
          apply({ reading: entry });
          return;
        }
      }
      inFlight.current?.abort();
      const controller = new AbortController();
      inFlight.current = controller;
      const ticket = guard.take();
      apply({ loading: true, error: null, notFound: false });
      try {
        const reading = await fetchEngineReading({ token: asking.token, key: asking.engineKey, signal: controller.signal });
        if (controller.signal.aborted || !ticket.apply()) return;
        if (reading.state === 'ready') remember(asking.member, asking.key, reading);
        apply({ reading, loading: false });
      } catch (error) {
        if (controller.signal.aborted || !ticket.live) return;
        apply(isMissingReading(error) ? { notFound: true, loading: false } : { error: errorText(error), loading: false });
      } finally {
        if (inFlight.current === controller) inFlight.current = null;
      }
    },
    [guard],
  );

  useEffect(() => {
    const timer = setTimeout(() => void load(false), 0);
    return () => {
      clearTimeout(timer);
      inFlight.current?.abort();
      inFlight.current = null;
    };
  }, [view, load]);

  const reload = useCallback(() => void load(true), [load]);
  return { ...current, reload };
}
