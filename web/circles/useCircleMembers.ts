import { useCallback, useEffect, useState } from 'react';
import type { CircleMember } from '../api/circles.ts';
import { errorText } from '../api/errorText.ts';
import { useAuth } from '../state/auth.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useCircles } from './circles.tsx';

export interface CircleMembers {
  /** Null until the first page arrived. */
  items: CircleMember[] | null;
  nextCursor: string | null;
  error: string | null;
  loadingMore: boolean;
  /** Loads the first page again; resolves when it is there (or failed). */
  reload(): Promise<void>;
  showMore(): void;
}

/** The members of one circle, 50 at a time, for as long as `enabled` holds (the viewer is in it). */
export function useCircleMembers(circleId: string, enabled: boolean): CircleMembers {
  const { members } = useCircles();
  const { playerId, token } = useAuth();
  // A token that arrives after the page opened (a renewal at start) is worth a new try.
  const hasToken = token !== null;
  const [items, setItems] = useState<CircleMember[] | null>(null);
  const [nextCursor, setNextCursor] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  // A new first page makes every page asked for before it stale.
  const guard = useAnswerGuard(circleId, playerId, enabled);

  const firstPage = useCallback(async () => {
    const ticket = guard.take();
    setLoadingMore(false);
    try {
      const page = await members(circleId, null);
      if (!ticket.apply()) return;
      setItems(page.items);
      setNextCursor(page.nextCursor);
      setError(null);
    } catch (failure) {
      if (ticket.applicable) setError(errorText(failure));
    }
  }, [guard, members, circleId]);

  useEffect(() => {
    setItems(null);
    setNextCursor(null);
    setError(null);
    if (enabled) void firstPage();
  }, [enabled, firstPage, playerId, hasToken]);

  const showMore = useCallback(() => {
    if (nextCursor === null || loadingMore) return;
    const ticket = guard.take();
    setLoadingMore(true);
    void members(circleId, nextCursor).then(
      (page) => {
        if (!ticket.apply()) return;
        setItems((current) => [...(current ?? []), ...page.items.filter((m) => !(current ?? []).some((c) => c.playerId === m.playerId))]);
        setNextCursor(page.nextCursor);
        setError(null);
        setLoadingMore(false);
      },
      (failure: unknown) => {
        if (!ticket.applicable) return;
        setError(errorText(failure));
        setLoadingMore(false);
      },
    );
  }, [nextCursor, loadingMore, guard, members, circleId]);

  return { items, nextCursor, error, loadingMore, reload: firstPage, showMore };
}
