import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  fetchNotificationCounts,
  fetchNotifications,
  markNotificationsRead,
  NO_COUNTS,
  type AppNotification,
  type NotificationCounts,
} from '../api/notifications.ts';
import { OFFLINE_DEMO } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { readAfterWrites, useAnswerGuard, WriteFence, type AnswerTicket } from '../state/answerGuard.ts';
import { useAppState } from '../platform/appState.ts';
import { useAuth } from '../state/auth.tsx';
import { bumpSync } from '../platform/storage.ts';
import { appendNew } from '../state/playerList.ts';

export const NOTIFICATIONS_PAGE_SIZE = 50;
export const COUNT_POLL_MS = 60_000;
export const NOTIFICATIONS_LOAD_FAILED = 'app.notifications.loadFailed';

export interface Notifications {
  counts: NotificationCounts;
  items: AppNotification[] | null;
  nextCursor: string | null;
  refreshing: boolean;
  /** Null, or the text key of a failed page load. */
  error: string | null;
  refresh(): Promise<void>;
  refreshCounts(): Promise<void>;
  loadMore(): Promise<void>;
  /** Marks the given notifications read, or all of them; fails to the caller and then changes nothing. */
  markRead(ids?: readonly string[]): Promise<void>;
}

interface ListState {
  counts: NotificationCounts;
  items: AppNotification[] | null;
  nextCursor: string | null;
  /** The player the list was loaded for; the hook shows it to no one else. */
  playerId: string | null;
}

const EMPTY_LIST: ListState = { counts: NO_COUNTS, items: null, nextCursor: null, playerId: null };

const NotificationsContext = createContext<Notifications | null>(null);

/** Whether the poll saw more unread notifications than the counts before it, in either count. */
export function countsRose(before: NotificationCounts, after: NotificationCounts): boolean {
  return after.unread > before.unread || after.unreadRealLife > before.unreadRealLife;
}

/** Appends a further page, leaving out what the list holds already (a list that moved meanwhile repeats records). */
export function appendPage(items: AppNotification[] | null, page: readonly AppNotification[]): AppNotification[] {
  return appendNew(items ?? [], [...page]);
}

/** What a marking as read makes of a list: the named ones, or all, read at that time. */
interface ReadMark {
  ids: ReadonlySet<string> | null;
  readUtc: string;
}

function withMark(items: AppNotification[], { ids, readUtc }: ReadMark): AppNotification[] {
  return items.map((item) => (item.readUtc === null && (ids === null || ids.has(item.id)) ? { ...item, readUtc } : item));
}

export function NotificationsProvider({ children }: { children?: ReactNode }) {
  const { status, token, playerId } = useAuth();
  const { locale } = useTranslation();
  const appState = useAppState();
  const active = status === 'signedIn' && !!token && !OFFLINE_DEMO;

  const [list, setList] = useState<ListState>(EMPTY_LIST);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // What the operations read when they run, so that a timer set earlier acts for the current session.
  const session = useRef({ active, token, playerId, locale });
  session.current = { active, token, playerId, locale };
  // Reset with every player and token (and by the end of the sign-in session): an answer that
  // comes back for an older one is dropped. `pages` also orders the first pages.
  const pages = useAnswerGuard(playerId, token);
  const calls = useAnswerGuard(playerId, token);
  const sessionKey = `${playerId ?? ''}\u0000${token ?? ''}`;
  const listRef = useRef(list);
  listRef.current = list;
  const lastSeen = useRef<NotificationCounts>(NO_COUNTS);
  const loadingMore = useRef(false);
  // The refresh whose first page the list holds: a further page asked for under an older one
  // is dropped, so two page sequences never mix.
  const shownPage = useRef<AnswerTicket | null>(null);
  // A page or the counts asked for before a marking as read landed may still show them unread:
  // they are asked for again rather than undo it.
  const fence = useRef(new WriteFence()).current;
  // Markings made while the list holds no page of the member's yet: a first page that they
  // overtook on every read is shown with them made on it.
  const unlistedMarks = useRef<ReadMark[]>([]);

  useEffect(() => {
    // A new session starts from nothing seen; the previous session's counts mean nothing to it.
    lastSeen.current = NO_COUNTS;
    unlistedMarks.current = [];
    setError(null);
    setRefreshing(false);
  }, [sessionKey]);

  const refresh = useCallback(async () => {
    const { active: on, token: bearer, playerId: player, locale: language } = session.current;
    if (!on) return;
    const ticket = pages.take();
    setRefreshing(true);
    try {
      const { answer: page, overtaken } = await readAfterWrites(fence, () => fetchNotifications(bearer, { locale: language, limit: NOTIFICATIONS_PAGE_SIZE }));
      // Markings kept landing: a list on screen stands as they left it. A first load ends all
      // the same, with the last page as they would have left it, never loading for good.
      const held = listRef.current;
      const firstLoad = held.items === null || held.playerId !== player;
      if ((overtaken && !firstLoad) || !ticket.apply()) return;
      shownPage.current = ticket;
      const marks = unlistedMarks.current;
      unlistedMarks.current = [];
      const items = overtaken ? marks.reduce(withMark, page.items) : page.items;
      // The counts the last marking answered are newer than those of a page it overtook.
      const counts = overtaken && marks.length > 0 ? lastSeen.current : { unread: page.unread, unreadRealLife: page.unreadRealLife };
      lastSeen.current = counts;
      setList({ counts, items, nextCursor: page.nextCursor, playerId: player });
      setError(null);
    } catch {
      if (ticket.applicable) setError(NOTIFICATIONS_LOAD_FAILED);
    } finally {
      if (ticket.live) setRefreshing(false);
    }
  }, [pages, fence]);

  const refreshCounts = useCallback(async () => {
    const { active: on, token: bearer } = session.current;
    if (!on) return;
    const ticket = calls.take();
    try {
      const { answer: counts, overtaken } = await readAfterWrites(fence, () => fetchNotificationCounts(bearer));
      if (overtaken || !ticket.live) return;
      const rose = countsRose(lastSeen.current, counts);
      lastSeen.current = counts;
      setList((current) => ({ ...current, counts }));
      // Something new arrived: a request or an acceptance may have changed the social lists.
      if (rose) bumpSync('connections', 'circles');
    } catch {
      // The badge keeps the last counts.
    }
  }, [calls, fence]);

  const loadMore = useCallback(async () => {
    const { active: on, token: bearer, playerId: player, locale: language } = session.current;
    const { nextCursor: cursor, playerId: loadedFor } = listRef.current;
    if (!on || cursor === null || loadedFor !== player || loadingMore.current) return;
    const ticket = calls.take();
    const sequence = shownPage.current;
    const stillCurrent = () => ticket.live && sequence === shownPage.current;
    loadingMore.current = true;
    try {
      const { answer: page, overtaken } = await readAfterWrites(fence, () => fetchNotifications(bearer, { locale: language, after: cursor, limit: NOTIFICATIONS_PAGE_SIZE }));
      if (overtaken || !stillCurrent()) return;
      setList((held) => ({ ...held, items: appendPage(held.items, page.items), nextCursor: page.nextCursor }));
      setError(null);
    } catch {
      if (stillCurrent()) setError(NOTIFICATIONS_LOAD_FAILED);
    } finally {
      loadingMore.current = false;
    }
  }, [calls]);

  const markRead = useCallback(async (ids?: readonly string[]) => {
    const { active: on, token: bearer } = session.current;
    if (!on) return;
    const ticket = calls.take();
    const counts = await markNotificationsRead(bearer, ids);
    if (!ticket.live) return;
    fence.wrote();
    lastSeen.current = counts;
    const mark: ReadMark = { ids: ids && ids.length > 0 ? new Set(ids) : null, readUtc: new Date().toISOString() };
    const held = listRef.current;
    if (held.items === null || held.playerId !== session.current.playerId) unlistedMarks.current.push(mark);
    setList((current) => ({ ...current, counts, items: current.items ? withMark(current.items, mark) : null }));
  }, [calls]);

  // The first page, on the tick after the provider becomes active and again for a new
  // token, player or language (the backend writes the texts in the member's language).
  useEffect(() => {
    if (!active) return undefined;
    const timer = setTimeout(() => void refresh(), 0);
    return () => clearTimeout(timer);
  }, [active, token, playerId, locale, refresh]);

  const wasVisible = useRef(appState === 'active');
  useEffect(() => {
    const visible = appState === 'active';
    const cameBack = visible && !wasVisible.current;
    wasVisible.current = visible;
    if (!active || !visible) return undefined;
    if (cameBack) void refreshCounts();
    const timer = setInterval(() => void refreshCounts(), COUNT_POLL_MS);
    return () => clearInterval(timer);
  }, [active, appState, refreshCounts]);

  const shown = list.playerId !== null && list.playerId === playerId ? list : EMPTY_LIST;
  const value = useMemo<Notifications>(
    () => ({
      counts: shown.counts,
      items: shown.items,
      nextCursor: shown.nextCursor,
      refreshing,
      error,
      refresh,
      refreshCounts,
      loadMore,
      markRead,
    }),
    [shown, refreshing, error, refresh, refreshCounts, loadMore, markRead],
  );
  return <NotificationsContext.Provider value={value}>{children}</NotificationsContext.Provider>;
}

export function useNotifications(): Notifications {
  const notifications = useContext(NotificationsContext);
  if (!notifications) throw new Error('useNotifications must be used inside NotificationsProvider');
  return notifications;
}
