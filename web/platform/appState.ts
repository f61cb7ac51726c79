import { useSyncExternalStore } from 'react';

/** The application state as a phone app would know it; a web view is active unless hidden. */
export type AppState = 'active' | 'background';

type AppStateListener = (state: AppState) => void;

export function currentAppState(): AppState {
  if (typeof document === 'undefined') return 'active';
  return document.visibilityState === 'hidden' ? 'background' : 'active';
}

/**
 * Calls the listener whenever the state changes (not on every visibility event: the
 * page reports some twice). Returns the function that stops listening.
 */
export function onAppStateChange(listener: AppStateListener): () => void {
  if (typeof document === 'undefined') return () => undefined;
  let last = currentAppState();
  const onVisibility = (): void => {
    const next = currentAppState();
    if (next === last) return;
    last = next;
    listener(next);
  };
  document.addEventListener('visibilitychange', onVisibility);
  return () => document.removeEventListener('visibilitychange', onVisibility);
}

/** Calls the listener each time the app returns to active. */
export function onAppActive(listener: () => void): () => void {
  return onAppStateChange((state) => {
    if (state === 'active') listener();
  });
}

/** The current application state; the component re-renders when it changes. */
export function useAppState(): AppState {
  return useSyncExternalStore(onAppStateChange, currentAppState, () => 'active');
}
