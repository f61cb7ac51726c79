import { createPath, NavigationType, parsePath, type Navigator, type Path, type To, type UNSAFE_createBrowserHistory } from 'react-router';

/** A browser or memory history as the router's own `createBrowserHistory` / `createMemoryHistory` give it. */
export type History = ReturnType<typeof UNSAFE_createBrowserHistory>;
export type HistoryUpdate = Parameters<Parameters<History['listen']>[0]>[0];

/** Whether a navigation to the address must not happen; asked at the moment of the navigation. */
export type NavigationBlock = (next: Path) => boolean;

export interface GuardedHistory {
  /** What the router navigates with: a blocked push or replace does not happen at all. */
  readonly navigator: Navigator;
  readonly location: HistoryUpdate['location'];
  readonly action: NavigationType;
  /** The navigations that happened; a blocked step back or forward is undone instead. */
  listen(listener: (update: HistoryUpdate) => void): () => void;
  /** Adds a block for every later navigation; returns its removal. */
  block(blocks: NavigationBlock): () => void;
}

/**
 * The history with the app's navigation blocks. A step through the history (back, forward)
 * has already happened when it is reported, so a blocked one is undone by the same distance
 * the other way, and the router never sees either. A step whose distance is unknown (an
 * entry the history did not write) is let through: undoing it by a guess could leave the app.
 */
export function guardHistory(history: History): GuardedHistory {
  const blocks = new Set<NavigationBlock>();
  const listeners = new Set<(update: HistoryUpdate) => void>();
  let stopListening: (() => void) | null = null;
  let undoing = false;

  const pathOf = (to: To): Path => {
    const path = typeof to === 'string' ? parsePath(to) : to;
    return { pathname: path.pathname ?? history.location.pathname, search: path.search ?? '', hash: path.hash ?? '' };
  };
  const blocked = (to: To): boolean => {
    const next = pathOf(to);
    for (const block of blocks) if (block(next)) return true;
    return false;
  };

  const onUpdate = (update: HistoryUpdate) => {
    if (update.action === NavigationType.Pop) {
      if (undoing) {
        undoing = false;
        return;
      }
      if (update.delta !== null && update.delta !== 0 && blocked(update.location)) {
        undoing = true;
        history.go(-update.delta);
        return;
      }
    }
    for (const listener of [...listeners]) listener(update);
  };

  return {
    navigator: {
      createHref: (to) => history.createHref(to),
      encodeLocation: (to) => history.encodeLocation(to),
      go: (delta) => history.go(delta),
      push: (to, state) => {
        if (blocked(to)) return;
        // The address the history is at already: a second press while the screen's code is
        // still loading (the screen shown is still the one before) would leave an entry
        // that only leads back to the same screen.
        if (createPath(pathOf(to)) === createPath(history.location)) history.replace(to, state);
        else history.push(to, state);
      },
      replace: (to, state) => {
        if (!blocked(to)) history.replace(to, state);
      },
    },
    get location() {
      return history.location;
    },
    get action() {
      return history.action;
    },
    listen(listener) {
      listeners.add(listener);
      stopListening ??= history.listen(onUpdate);
      return () => {
        listeners.delete(listener);
        if (listeners.size === 0 && stopListening) {
          stopListening();
          stopListening = null;
        }
      };
    },
    block(block) {
      const own = (next: Path) => block(next);
      blocks.add(own);
      return () => blocks.delete(own);
    },
  };
}
