import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorText as screenErrorText } from '../api/errorText.ts';
import { fetchOrvantanceSettings, saveOrvantanceSettings, type SettingsChange } from '../api/orvantance.ts';
import type { OrvantanceScope, ScopeSettings } from '../api/orvantanceRecords.ts';
import { KeyedAnswerGuard, OverlappingCalls } from '../state/answerGuard.ts';
import { createPlayerCache } from '../state/playerCache.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { isCompleteScope, scopeKey } from './scope.ts';

export interface OrvantanceSettingsHook {
  settings: ScopeSettings | null;
  loadError: string | null;
  /** Signed in without a token (its renewal failed): nothing loads until the next start. */
  sessionMissing: boolean;
  /** The save key sent last that is still in flight, or null. */
  busy: string | null;
  /** Whether a save of this key is in flight: the control of that key waits for it. */
  isBusy(key: string): boolean;
  /** The text and save key of the last failed save. */
  error: string | null;
  errorFor: string | null;
  /** Sends one change under its save key; resolves to whether the backend took it. Never rejects. */
  save(key: string, change: SettingsChange): Promise<boolean>;
  reload(): void;
  /** The error text when the last failed save was one of these keys, else null. */
  errorText(...keys: string[]): string | null;
}

interface Shown {
  /** The session and scope the values belong to; values of any other are not shown. */
  view: string;
  settings: ScopeSettings | null;
  loadError: string | null;
}

interface Flight {
  view: string;
  key: string;
}

interface Failure {
  view: string;
  key: string;
  text: string;
}

const NOTHING: Shown = { view: '', settings: null, loadError: null };

// The settings each scope showed last: a screen the member comes back to shows them while it
// loads them again, instead of clearing and waiting.
const lastSettings = createPlayerCache<ScopeSettings>();

/** Drops the settings kept for coming back; for tests, which share one page between cases. */
export function clearLastSettings(): void {
  lastSettings.clear();
}

export interface SettingsOptions {
  /**
   * Whether a screen that opens shows the settings its scope showed last (the default). A view
   * rebuilt for another scope chosen on the screen passes false: that one loads afresh.
   */
  restore?: boolean;
}

// The token goes into the key only in memory, so that values of one sign-in are never shown to the next.
function viewOf(token: string | null, scope: OrvantanceScope | null): string {
  return `${token ?? ''}\u0000${scopeKey(scope) ?? ''}`;
}

/**
 * The matching settings of one scope: loaded one tick after the hook is first used and
 * whenever the token or the scope changes (what was shown is cleared at once; a screen that
 * opens starts from what its scope showed last, see `SettingsOptions`), saved one
 * change at a time per control. An answer replaces what is shown only while the hook still
 * shows its scope, and only when no save or load of that scope sent after it has answered
 * already: answers that overtake each other never turn the screen back to an older state.
 * Calls of a scope that overlapped are followed by a fresh load once the last has answered:
 * the backend may have taken them in another order than they answered in.
 */
export function useOrvantanceSettings(scope: OrvantanceScope | null, { restore = true }: SettingsOptions = {}): OrvantanceSettingsHook {
  const { token, playerId } = useSocialSession();
  const view = viewOf(token, scope);
  const [shown, setShown] = useState<Shown>(() => {
    const kept = restore && token && isCompleteScope(scope) ? lastSettings.get(playerId, scopeKey(scope) as string) : undefined;
    return kept ? { view, settings: kept, loadError: null } : NOTHING;
  });
  const [flights, setFlights] = useState<readonly Flight[]>([]);
  const [failure, setFailure] = useState<Failure | null>(null);

  const guard = useRef<KeyedAnswerGuard<string> | null>(null);
  guard.current ??= new KeyedAnswerGuard<string>();
  const current = useRef({ view, token, scope, playerId });
  if (current.current.token !== token) guard.current.reset();
  current.current = { view, token, scope, playerId };
  // Answers a second press in the same tick, before the busy mark has rendered.
  const inFlight = useRef(new Set<string>());
  // Calls of one scope that overlapped may be answered in another order than the backend
  // took them in, so the last answer shown need not be what it holds: once the last of them
  // has answered, the scope is read again.
  const overlaps = useRef(new OverlappingCalls<string>()).current;
  const loadRef = useRef<() => Promise<void>>(() => Promise.resolve());
  const settled = useCallback(
    (scopeId: string, asked: string) => {
      if (overlaps.settled(scopeId) && current.current.view === asked) setTimeout(() => void loadRef.current(), 0);
    },
    [overlaps],
  );

  useEffect(() => {
    const held = guard.current;
    return () => held?.reset();
  }, []);

  /** Shows an answer of the scope asked for, and keeps it for a return to the screen. */
  const show = useCallback((asked: string, target: OrvantanceScope, settings: ScopeSettings) => {
    setShown({ view: asked, settings, loadError: null });
    lastSettings.set(current.current.playerId, scopeKey(target) as string, settings);
  }, []);

  /** Loads for the session and scope of a render (by default the latest one). */
  const load = useCallback(async (asking: { view: string; token: string | null; scope: OrvantanceScope | null } = current.current) => {
    const { view: asked, token: usedToken, scope: target } = asking;
    if (!usedToken || !isCompleteScope(target) || current.current.view !== asked) return;
    const scopeId = scopeKey(target) as string;
    const ticket = (guard.current as KeyedAnswerGuard<string>).take(scopeId);
    overlaps.sent(scopeId);
    try {
      const settings = await fetchOrvantanceSettings({ token: usedToken, scope: target });
      if (current.current.view !== asked || !ticket.apply()) return;
      show(asked, target, settings);
    } catch (error) {
      if (current.current.view !== asked || !ticket.live) return;
      const loadError = screenErrorText(error);
      setShown((previous) => (previous.view === asked ? { ...previous, loadError } : { view: asked, settings: null, loadError }));
    } finally {
      settled(scopeId, asked);
    }
  }, [show, overlaps, settled]);
  loadRef.current = () => load();

  useEffect(() => {
    // What this render shows, not what a later render may have moved on to by the next tick.
    const asking = { view, token, scope };
    const timer = setTimeout(() => void load(asking), 0);
    return () => clearTimeout(timer);
    // The view names the token and the scope, so it alone decides when to load again.
  }, [view, load]);

  const save = useCallback(async (key: string, change: SettingsChange): Promise<boolean> => {
    const { view: asked, token: usedToken, scope: target } = current.current;
    if (!usedToken || !isCompleteScope(target)) return false;
    const slot = `${asked}\u0000${key}`;
    if (inFlight.current.has(slot)) return false;
    inFlight.current.add(slot);
    const flight: Flight = { view: asked, key };
    setFlights((previous) => [...previous, flight]);
    setFailure(null);
    const scopeId = scopeKey(target) as string;
    const ticket = (guard.current as KeyedAnswerGuard<string>).take(scopeId);
    overlaps.sent(scopeId);
    try {
      const settings = await saveOrvantanceSettings({ token: usedToken, scope: target, change });
      if (current.current.view === asked && ticket.apply()) show(asked, target, settings);
      return true;
    } catch (error) {
      if (current.current.view === asked && ticket.live) setFailure({ view: asked, key, text: screenErrorText(error) });
      return false;
    } finally {
      inFlight.current.delete(slot);
      setFlights((previous) => previous.filter((f) => f !== flight));
      settled(scopeId, asked);
    }
  }, [show, overlaps, settled]);

  return useMemo(() => {
    const mine = shown.view === view ? shown : NOTHING;
    const busyHere = flights.filter((f) => f.view === view);
    const failed = failure?.view === view ? failure : null;
    return {
      settings: mine.settings,
      loadError: mine.loadError,
      sessionMissing: !token,
      busy: busyHere.at(-1)?.key ?? null,
      isBusy: (key: string) => busyHere.some((f) => f.key === key),
      error: failed?.text ?? null,
      errorFor: failed?.key ?? null,
      save,
      reload: () => void load(),
      errorText: (...keys: string[]) => (failed !== null && keys.includes(failed.key) ? failed.text : null),
    };
  }, [shown, view, token, flights, failure, save, load]);
}

/**
 * For a screen that rebuilds its settings view for every scope chosen on it: true while it
 * still shows the scope it opened with (the only one that comes back as it was left), false
 * from the first change of scope on.
 */
export function useOpeningScope(scope: OrvantanceScope | null): boolean {
  const key = scopeKey(scope);
  const opening = useRef(key);
  const moved = useRef(false);
  // A scope that appears once the session is known is still the one the screen opened with.
  if (opening.current === null) opening.current = key;
  else if (key !== opening.current) moved.current = true;
  return !moved.current;
}
