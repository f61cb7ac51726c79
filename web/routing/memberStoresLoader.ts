import { useSyncExternalStore } from 'react';
import { loadEnglish } from '../i18n/tables.ts';

export type MemberStoresModule = typeof import('./MemberStores.tsx');

let loaded: MemberStoresModule | null = null;
let pending: Promise<MemberStoresModule> | null = null;
const listeners = new Set<() => void>();

/**
 * Fetches the member's stores once, with the full English table their screens show texts
 * from; a failed fetch is tried again on the next call.
 */
export function loadMemberStores(): Promise<MemberStoresModule> {
  pending ??= Promise.all([import('./MemberStores.tsx'), loadEnglish()]).then(
    ([module]) => {
      loaded = module;
      for (const listener of listeners) listener();
      return module;
    },
    (error: unknown) => {
      pending = null;
      throw error;
    },
  );
  return pending;
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The member's stores once they have arrived, or null. */
export function useLoadedMemberStores(): MemberStoresModule | null {
  return useSyncExternalStore(subscribe, () => loaded);
}
