import { useCallback, useEffect, useRef, useState } from 'react';

export interface DebouncedSearchInput<R> {
  /**
   * Everything the search depends on, as one string: every change of it aborts the search in
   * flight and starts the wait again. Null when there is nothing to search.
   */
  key: string | null;
  delayMs: number;
  /** Runs the search for the key of the render that set it. */
  search: (signal: AbortSignal) => Promise<R>;
}

export interface SearchAnswer<R> {
  /** The key this answer is for. */
  key: string;
  value: R;
}

export interface DebouncedSearch<R> {
  /** The last answer; it stays while a newer search waits or runs, and goes when the key goes. */
  answer: SearchAnswer<R> | null;
  searching: boolean;
  /**
   * The answer for the key as it stands now: the one shown when it is for that key, else the
   * answer of its search, which starts at once if it was still waiting. Null when there is
   * nothing to search, or its search was aborted or failed.
   */
  settle(): Promise<R | null>;
  /** Aborts the search waiting or running and drops the answer (a pick was made). */
  clear(): void;
}

interface Pending<R> {
  key: string;
  controller: AbortController;
  run: () => Promise<R | null>;
}

/**
 * The one debounced, abortable search: the search for a key runs `delayMs` after the key last
 * changed; a change aborts the search in flight, an aborted search changes nothing, a failed
 * one leaves the answer as it was, and a null key drops the answer.
 */
export function useDebouncedSearch<R>({ key, delayMs, search }: DebouncedSearchInput<R>): DebouncedSearch<R> {
  const [answer, setAnswer] = useState<SearchAnswer<R> | null>(null);
  const [searching, setSearching] = useState(false);
  const pending = useRef<Pending<R> | null>(null);
  const searchRef = useRef(search);
  searchRef.current = search;

  useEffect(() => {
    if (key === null) {
      pending.current = null;
      // Set on the next turn, not in the effect's own pass.
      const timer = setTimeout(() => {
        setAnswer(null);
        setSearching(false);
      }, 0);
      return () => clearTimeout(timer);
    }
    const controller = new AbortController();
    const searchNow = searchRef.current;
    let started: Promise<R | null> | null = null;
    const run = (): Promise<R | null> => {
      if (started) return started;
      clearTimeout(timer);
      if (controller.signal.aborted) return (started = Promise.resolve(null));
      setSearching(true);
      started = searchNow(controller.signal).then(
        (value) => {
          if (controller.signal.aborted) return null;
          setAnswer({ key, value });
          setSearching(false);
          return value;
        },
        () => {
          if (!controller.signal.aborted) setSearching(false);
          return null;
        },
      );
      return started;
    };
    const timer = setTimeout(() => void run(), delayMs);
    const mine: Pending<R> = { key, controller, run };
    pending.current = mine;
    return () => {
      clearTimeout(timer);
      controller.abort();
      if (pending.current === mine) pending.current = null;
    };
  }, [key, delayMs]);

  const answerRef = useRef(answer);
  answerRef.current = answer;
  const keyRef = useRef(key);
  keyRef.current = key;

  const settle = useCallback(async (): Promise<R | null> => {
    const now = keyRef.current;
    if (now === null) return null;
    if (answerRef.current?.key === now) return answerRef.current.value;
    // A change made in this same tick has not started its search yet.
    if (pending.current?.key !== now) await new Promise((resolve) => setTimeout(resolve, 0));
    if (keyRef.current !== now) return null;
    if (answerRef.current?.key === now) return answerRef.current.value;
    const waiting = pending.current;
    return waiting?.key === now ? waiting.run() : null;
  }, []);

  const clear = useCallback(() => {
    pending.current?.controller.abort();
    setAnswer(null);
    setSearching(false);
  }, []);

  return { answer, searching, settle, clear };
}
