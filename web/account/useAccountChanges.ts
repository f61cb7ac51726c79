import { useCallback, useRef, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { failure, success } from '../organism/haptics.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { useMountedRef } from '../state/mountedRef.ts';

/** What a change of the account page is; its failure shows at the place of its tag. */
export type ChangeTag =
  | 'resend'
  | 'cancel'
  | 'phoneStart'
  | 'phoneCheck'
  | 'phoneRemove'
  | 'country'
  | 'birthDate'
  | 'birthChart'
  | 'newsletter'
  | 'notifyMessages'
  | 'notifyCalls';

export interface AccountChanges {
  busy: ChangeTag | null;
  /** The text of the last failure, shown only at its tag's place. */
  errorFor(...tags: ChangeTag[]): string | null;
  /** Offline, or a change runs: every control is disabled. */
  disabled: boolean;
  /** The birth date's "Saved." mark; every change clears it. */
  dateSaved: boolean;
  setDateSaved(saved: boolean): void;
  /**
   * Runs one change: the call with the token, then a status refresh that it waits for.
   * Resolves to whether it went through; without a token it fails at once and says nothing.
   */
  run(tag: ChangeTag, call: (token: string) => Promise<unknown>): Promise<boolean>;
}

/** The one wrapper every change of the account page goes through. */
export function useAccountChanges(): AccountChanges {
  const { token } = useAuth();
  const { offline, refreshStatus } = useIdentity();
  const [busy, setBusy] = useState<ChangeTag | null>(null);
  const [error, setError] = useState<{ tag: ChangeTag; text: string } | null>(null);
  const [dateSaved, setDateSaved] = useState(false);
  // A second press in the same tick must not start a second change.
  const running = useRef(false);
  const mounted = useMountedRef();

  const run = useCallback(
    async (tag: ChangeTag, call: (token: string) => Promise<unknown>): Promise<boolean> => {
      if (!token || running.current) return false;
      running.current = true;
      setBusy(tag);
      setError(null);
      setDateSaved(false);
      try {
        await call(token);
        await refreshStatus();
        success();
        return true;
      } catch (reason) {
        failure();
        if (mounted.current) setError({ tag, text: errorText(reason) });
        return false;
      } finally {
        running.current = false;
        if (mounted.current) setBusy(null);
      }
    },
    [token, refreshStatus],
  );

  return {
    busy,
    errorFor: (...tags) => (error && tags.includes(error.tag) ? error.text : null),
    disabled: offline || busy !== null,
    dateSaved,
    setDateSaved,
    run,
  };
}
