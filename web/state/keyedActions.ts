import { useCallback, useMemo, useRef, useState } from 'react';
import { actionErrorText } from '../api/errorText.ts';
import { useMountedRef } from './mountedRef.ts';

/** How a failure of a keyed action is written for the screen; the default keeps the code. */
export type ActionErrorText = (error: unknown) => string;

export interface RunOptions<T> {
  /**
   * Runs after the action succeeded, still under its key (a reload, a store refresh). Its
   * own failure is ignored: the action itself went through.
   */
  followUp?: (result: T) => unknown;
  /** How a failure reads under the key's controls. */
  errorText?: ActionErrorText;
}

export type RunResult<T> = { ok: true; value: T } | { ok: false; error?: unknown };

export interface KeyedActions {
  /** The key of the action in flight, or null. */
  readonly busyKey: string | null;
  /** With a key: that key's action is in flight. Without: any action is. */
  isBusy(key?: string): boolean;
  /** The failure text standing under the key's controls, or null. */
  errorOf(key: string): string | null;
  /**
   * Runs one action at a time: a run asked for while another is in flight does nothing and
   * answers `{ ok: false }` without an error. Clears the key's previous failure, runs the
   * action and its follow-up, and on failure keeps the text under the key. Never rejects.
   */
  run<T>(key: string, action: () => Promise<T>, options?: RunOptions<T>): Promise<RunResult<T>>;
  /** Shows a failure under a key without running anything (a check before the call). */
  fail(key: string, text: string): void;
  clearError(key: string): void;
}

/**
 * The one "one action at a time, failures under their key" runner of the social screens.
 * Each screen (or section) holds its own runner.
 */
export function useKeyedActions(defaultErrorText: ActionErrorText = (error) => actionErrorText(error)): KeyedActions {
  const [busyKey, setBusyKey] = useState<string | null>(null);
  const [errors, setErrors] = useState<ReadonlyMap<string, string>>(new Map());
  // The ref answers a second press in the same tick, before React has re-rendered.
  const inFlight = useRef<string | null>(null);
  const mounted = useMountedRef();
  const fallbackText = useRef(defaultErrorText);
  fallbackText.current = defaultErrorText;

  const setError = useCallback((key: string, text: string | null) => {
    if (!mounted.current) return;
    setErrors((previous) => {
      if (text === null ? !previous.has(key) : previous.get(key) === text) return previous;
      const next = new Map(previous);
      if (text === null) next.delete(key);
      else next.set(key, text);
      return next;
    });
  }, []);

  const run = useCallback(
    async <T>(key: string, action: () => Promise<T>, options: RunOptions<T> = {}): Promise<RunResult<T>> => {
      if (inFlight.current !== null) return { ok: false };
      inFlight.current = key;
      setBusyKey(key);
      setError(key, null);
      try {
        let value: T;
        try {
          value = await action();
        } catch (error) {
          setError(key, (options.errorText ?? fallbackText.current)(error));
          return { ok: false, error };
        }
        try {
          await options.followUp?.(value);
        } catch {
          // The list on screen stays as it was; the action's own result stands.
        }
        return { ok: true, value };
      } finally {
        inFlight.current = null;
        if (mounted.current) setBusyKey(null);
      }
    },
    [setError],
  );

  return useMemo(
    () => ({
      busyKey,
      isBusy: (key?: string) => (key === undefined ? busyKey !== null : busyKey === key),
      errorOf: (key: string) => errors.get(key) ?? null,
      run,
      fail: (key: string, text: string) => setError(key, text),
      clearError: (key: string) => setError(key, null),
    }),
    [busyKey, errors, run, setError],
  );
}
