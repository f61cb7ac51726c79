import { useCallback, useMemo, useRef, useState } from 'react';
import { actionErrorText, type Failure } from '../api/errorText.ts';
import { currentSessionEra } from './answerGuard.ts';
import { useMountedRef } from './mountedRef.ts';

/**
 * How a failure of a keyed action is written for the screen; the default keeps the code.
 * A `Failure` keeps the code apart, for screens that show it beneath the text.
 */
export type ActionErrorText = (error: unknown) => string | Failure;

export interface KeyedActionsOptions {
  /** How a failure reads under the key's controls. */
  errorText?: ActionErrorText;
  /**
   * `perKey` (the default): each key keeps its failure until its own next run. `last`: every
   * run clears every failure, so only the last one stands, at the place of its key.
   */
  errors?: 'perKey' | 'last';
  /**
   * What the actions are about (the token, the record shown). When one of these changes, when
   * the sign-in session ends and when the screen goes, the runs begun before are dropped:
   * their answers set nothing, resolve `{ ok: false }`, and the runner is free at once.
   */
  scope?: readonly unknown[];
  /** Told after an action and its follow-up went through: the success cue. */
  onSucceeded?: () => void;
  /** Told after an action failed, with its failure: the failure cue, a refetch after a refusal. */
  onFailed?: (error: unknown) => void;
}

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
  /** The failure text standing under any key (with `errors: 'last'`, the one failure), or null. */
  readonly error: string | null;
  /** The failure under the key with its code apart, or null. */
  failureAt(key: string): Failure | null;
  /** The failure text of the first key that `belongs` accepts (with `errors: 'last'`, the one failure), or null. */
  errorWhere(belongs: (key: string) => boolean): string | null;
  /**
   * Runs one action at a time: a run asked for while another is in flight does nothing and
   * answers `{ ok: false }` without an error. Clears the key's previous failure, runs the
   * action and its follow-up, and on failure keeps the text under the key. Never rejects.
   */
  run<T>(key: string, action: () => Promise<T>, options?: RunOptions<T>): Promise<RunResult<T>>;
  /** Shows a failure under a key without running anything (a check before the call). */
  fail(key: string, failure: string | Failure): void;
  clearError(key: string): void;
  /** Drops the run in flight (its answer sets nothing) and every failure: the screen starts over. */
  reset(): void;
}

interface Shown {
  /** The scope era these belong to: an older era's state reads as nothing. */
  era: number;
  busyKey: string | null;
  errors: ReadonlyMap<string, Failure>;
}

const NO_ERRORS: ReadonlyMap<string, Failure> = new Map();

function sameValues(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

function sameErrors(a: ReadonlyMap<string, Failure>, b: ReadonlyMap<string, Failure>): boolean {
  if (a.size !== b.size) return false;
  for (const [key, failure] of a) {
    const other = b.get(key);
    if (other?.text !== failure.text || other.code !== failure.code) return false;
  }
  return true;
}

function asFailure(text: string | Failure): Failure {
  return typeof text === 'string' ? { text, code: null } : text;
}

/**
 * The one "one action at a time, failures under their key" runner of the screens. Each
 * screen (or section) holds its own runner.
 */
export function useKeyedActions(settings: ActionErrorText | KeyedActionsOptions = {}): KeyedActions {
  const options: KeyedActionsOptions = typeof settings === 'function' ? { errorText: settings } : settings;
  const held = useRef(options);
  held.current = options;
  const scoped = options.scope !== undefined;

  // The era ends (and with it every run begun in it) when the scope changes, at once during
  // the render that sees the change, so no answer begun before can land afterwards.
  const era = useRef(0);
  const seenScope = useRef(options.scope ?? []);
  // The ref answers a second press in the same tick, before React has re-rendered.
  const inFlight = useRef<object | null>(null);
  if (scoped && !sameValues(seenScope.current, options.scope ?? [])) {
    seenScope.current = options.scope ?? [];
    era.current += 1;
    inFlight.current = null;
  }
  const [stored, setStored] = useState<Shown>({ era: era.current, busyKey: null, errors: NO_ERRORS });
  const shown: Shown = stored.era === era.current ? stored : { era: era.current, busyKey: null, errors: NO_ERRORS };
  const mounted = useMountedRef();

  /** Changes what is shown, unless the era it was meant for has ended. */
  const change = useCallback((forEra: number, next: (current: Shown) => Shown) => {
    if (!mounted.current || forEra !== era.current) return;
    setStored((previous) => next(previous.era === forEra ? previous : { era: forEra, busyKey: null, errors: NO_ERRORS }));
  }, []);

  const setError = useCallback(
    (forEra: number, key: string, failure: Failure | null, alone = held.current.errors === 'last') =>
      change(forEra, (current) => {
        const errors = new Map(alone ? [] : current.errors);
        if (failure === null) errors.delete(key);
        else errors.set(key, failure);
        return sameErrors(errors, current.errors) ? current : { ...current, errors };
      }),
    [change],
  );

  const run = useCallback(
    async <T>(key: string, action: () => Promise<T>, runOptions: RunOptions<T> = {}): Promise<RunResult<T>> => {
      if (inFlight.current !== null) return { ok: false };
      const ticket = {};
      inFlight.current = ticket;
      const runEra = era.current;
      const session = currentSessionEra();
      // A scoped run also ends with the sign-in session and with the screen.
      const live = () => runEra === era.current && (!scoped || (session === currentSessionEra() && mounted.current));
      change(runEra, (current) => ({ ...current, busyKey: key }));
      setError(runEra, key, null);
      try {
        let value: T;
        try {
          value = await action();
        } catch (error) {
          if (!live()) return { ok: false };
          const text = (runOptions.errorText ?? held.current.errorText ?? actionErrorText)(error);
          setError(runEra, key, asFailure(text));
          held.current.onFailed?.(error);
          return { ok: false, error };
        }
        if (!live()) return { ok: false };
        try {
          await runOptions.followUp?.(value);
        } catch {
          // The list on screen stays as it was; the action's own result stands.
        }
        if (!live()) return { ok: false };
        held.current.onSucceeded?.();
        return { ok: true, value };
      } finally {
        if (inFlight.current === ticket) {
          inFlight.current = null;
          change(runEra, (current) => ({ ...current, busyKey: null }));
        }
      }
    },
    [change, setError, scoped, mounted],
  );

  const reset = useCallback(() => {
    era.current += 1;
    inFlight.current = null;
    change(era.current, (current) => current);
  }, [change]);

  const { busyKey, errors } = shown;
  return useMemo(
    () => ({
      busyKey,
      isBusy: (key?: string) => (key === undefined ? busyKey !== null : busyKey === key),
      errorOf: (key: string) => errors.get(key)?.text ?? null,
      error: errors.values().next().value?.text ?? null,
      failureAt: (key: string) => errors.get(key) ?? null,
      errorWhere: (belongs: (key: string) => boolean) => {
        for (const [key, failure] of errors) if (belongs(key)) return failure.text;
        return null;
      },
      run,
      fail: (key: string, failure: string | Failure) => setError(era.current, key, asFailure(failure)),
      clearError: (key: string) => setError(era.current, key, null, false),
      reset,
    }),
    [busyKey, errors, run, setError, reset],
  );
}
