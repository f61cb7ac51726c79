import { createContext, useContext, type ReactNode } from 'react';

/** Where push delivery stands; this build has no push delivery, so it is always `unsupported`. */
export type PushStatus = 'unsupported' | 'undetermined' | 'granted' | 'denied';

export interface Push {
  status: PushStatus;
  /** Asks to deliver pushes; resolves whether they will come. */
  ask(): Promise<boolean>;
}

// Screens offer push after an action and go on whatever the answer is; here nothing is asked.
const UNSUPPORTED: Push = { status: 'unsupported', ask: () => Promise.resolve(false) };

const PushContext = createContext<Push | null>(null);

export function PushProvider({ children }: { children?: ReactNode }) {
  return <PushContext.Provider value={UNSUPPORTED}>{children}</PushContext.Provider>;
}

export function usePush(): Push {
  const push = useContext(PushContext);
  if (!push) throw new Error('usePush must be used inside PushProvider');
  return push;
}
