import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchNotifications, type AppNotification } from '../api/notifications.ts';
import { appendPage, NOTIFICATIONS_LOAD_FAILED, NOTIFICATIONS_PAGE_SIZE } from './notifications.tsx';
import { NOTIFICATION_KIND_GROUPS, type NotificationGroup } from './routing.ts';

export interface FilteredNotifications {
  items: AppNotification[] | null;
  nextCursor: string | null;
  error: string | null;
  loading: boolean;
  reload(): Promise<void>;
  loadMore(): Promise<void>;
  /** Marks one item read in this list only (the provider marks its own). */
  markLocallyRead(id: string): void;
}

interface ListState {
  items: AppNotification[] | null;
  nextCursor: string | null;
  error: string | null;
  loading: boolean;
}

const EMPTY: ListState = { items: null, nextCursor: null, error: null, loading: false };

/**
 * The screen's own list of one filter group, apart from the provider's list; null as the
 * group leaves it empty. Picking a group forgets the list and fetches its first page on the
 * next tick; further pages are fetched one at a time, and an answer for a group no longer
 * picked is dropped.
 */
export function useFilteredNotifications(group: NotificationGroup | null, token: string | null, locale: string): FilteredNotifications {
  const [state, setState] = useState<ListState>(EMPTY);
  const stateRef = useRef(state);
  stateRef.current = state;
  const generation = useRef(0);
  const inFlight = useRef(false);
  const query = useRef({ group, token, locale });
  query.current = { group, token, locale };

  const fetchPage = useCallback(async (after: string | null) => {
    const { group: picked, token: bearer, locale: language } = query.current;
    if (picked === null || inFlight.current) return;
    const started = generation.current;
    inFlight.current = true;
    setState((current) => ({ ...current, loading: true }));
    try {
      const page = await fetchNotifications(bearer, {
        locale: language,
        after,
        limit: NOTIFICATIONS_PAGE_SIZE,
        kinds: NOTIFICATION_KIND_GROUPS[picked],
      });
      if (started !== generation.current) return;
      setState((current) => ({
        items: appendPage(after === null ? null : current.items, page.items),
        nextCursor: page.nextCursor,
        error: null,
        loading: false,
      }));
    } catch {
      if (started === generation.current) setState((current) => ({ ...current, error: NOTIFICATIONS_LOAD_FAILED, loading: false }));
    } finally {
      if (started === generation.current) inFlight.current = false;
    }
  }, []);

  useEffect(() => {
    generation.current += 1;
    inFlight.current = false;
    setState(EMPTY);
    if (group === null) return undefined;
    const timer = setTimeout(() => void fetchPage(null), 0);
    return () => clearTimeout(timer);
  }, [group, fetchPage]);

  const loadMore = useCallback(async () => {
    const cursor = stateRef.current.nextCursor;
    if (cursor !== null) await fetchPage(cursor);
  }, [fetchPage]);

  const reload = useCallback(() => fetchPage(null), [fetchPage]);

  const markLocallyRead = useCallback((id: string) => {
    const readUtc = new Date().toISOString();
    setState((current) => ({
      ...current,
      items: current.items?.map((item) => (item.id === id && item.readUtc === null ? { ...item, readUtc } : item)) ?? null,
    }));
  }, []);

  return { ...state, reload, loadMore, markLocallyRead };
}
