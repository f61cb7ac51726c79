import { useCallback, useEffect, useState } from 'react';
import { ApiError } from '../api/apiError.ts';
import type { Circle } from '../api/circles.ts';
import { errorText } from '../api/errorText.ts';
import { useAuth } from '../state/auth.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useCircles } from './circles.tsx';

export interface CircleRecord {
  /** The list's record, else the fetched one; null until either is there. */
  circle: Circle | null;
  /** Whether the shown circle came from the store's list. */
  listed: boolean;
  /** The failed fetch's text (message and code) while there is nothing to show. */
  error: string | null;
  loading: boolean;
  retry(): void;
  /** Takes a circle that an action answered with, for a circle the list does not hold. */
  take(circle: Circle): void;
}

/**
 * One circle for a screen: the store's list record when there is one, else fetched once. An
 * answer for another id or another sign-in (a log-out, a new player) is dropped.
 */
export function useCircleRecord(id: string, options: { fetchWhenListed?: boolean } = {}): CircleRecord {
  const { fetchWhenListed = true } = options;
  const store = useCircles();
  const { playerId, token, status } = useAuth();
  // A token that arrives after the page opened (a renewal at start) is worth a new try.
  const hasToken = token !== null;
  // While the start still settles who is signed in, a fetch could only fail for want of a token.
  const settling = status === 'loading';
  const listedCircle = store.items.find((c) => c.id === id) ?? null;
  const [fetched, setFetched] = useState<{ id: string; player: string | null; circle: Circle } | null>(null);
  const [error, setError] = useState<{ id: string; text: string } | null>(null);
  const [loading, setLoading] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const guard = useAnswerGuard(id, playerId);
  const skip = !fetchWhenListed && listedCircle !== null;
  const { load } = store;

  useEffect(() => {
    if (skip || id === '' || settling) return;
    const ticket = guard.take();
    setLoading(true);
    setError(null);
    load(id).then(
      (circle) => {
        if (!ticket.apply()) return;
        setFetched({ id, player: playerId, circle });
        setLoading(false);
      },
      (failure: unknown) => {
        if (!ticket.applicable) return;
        // A circle the backend no longer knows is gone: a copy fetched earlier must not stand for it.
        if (failure instanceof ApiError && failure.status === 404) setFetched(null);
        setError({ id, text: errorText(failure) });
        setLoading(false);
      },
    );
    // The list gaining the record later needs no fetch; the list losing it (deleted or left
    // elsewhere) does, or the screen would wait for ever on a record that is gone.
  }, [id, playerId, hasToken, settling, attempt, load, guard, skip]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  // A change's answer: a fetch sent before it landed, answering later, must not undo it.
  const take = useCallback((circle: Circle) => {
    if (circle.id === id && guard.take().apply()) setFetched({ id, player: playerId, circle });
  }, [id, playerId, guard]);

  const own = fetched !== null && fetched.id === id && fetched.player === playerId ? fetched.circle : null;
  const circle = listedCircle ?? own;
  return {
    circle,
    listed: listedCircle !== null,
    error: circle === null && error !== null && error.id === id ? error.text : null,
    loading: circle === null && (loading || settling),
    retry,
    take,
  };
}
