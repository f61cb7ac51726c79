import { useSyncExternalStore } from 'react';
import type { Observable } from './types.ts';

export interface ObservableValue<T> extends Observable<T> {
  set(value: T): void;
}

/** A plain value with listeners. */
export function observableValue<T>(initial: T): ObservableValue<T> {
  let value = initial;
  const listeners = new Set<() => void>();
  return {
    get: () => value,
    set(next) {
      value = next;
      for (const listener of [...listeners]) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

/** The latest value of an observable, re-rendering on each change. */
export function useObservable<T>(source: Observable<T>): T {
  return useSyncExternalStore(source.subscribe, source.get, source.get);
}
