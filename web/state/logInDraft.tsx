import { createContext, useContext, useMemo, useState, type ReactNode } from 'react';

export interface LogInDraft {
  /** The e-mail address the first log-in step accepted, already trimmed. */
  identifier: string;
  setIdentifier: (identifier: string) => void;
}

const LogInDraftContext = createContext<LogInDraft | null>(null);

/**
 * Carries the typed e-mail address from the first log-in step to the password step. It wraps
 * the onboarding stack only, so the address is dropped once the member is signed in.
 */
export function LogInDraftProvider({ children }: { children?: ReactNode }) {
  const [identifier, setIdentifier] = useState('');
  const value = useMemo<LogInDraft>(() => ({ identifier, setIdentifier }), [identifier]);
  return <LogInDraftContext.Provider value={value}>{children}</LogInDraftContext.Provider>;
}

export function useLogInDraft(): LogInDraft {
  const value = useContext(LogInDraftContext);
  if (!value) throw new Error('useLogInDraft must be used inside <LogInDraftProvider>');
  return value;
}
