import { useCallback, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { failure, success } from '../organism/haptics.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { isBackendRefusal } from '../state/signInRules.ts';
import { useKeyedActions } from '../state/keyedActions.ts';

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
   * Runs one change: the call with the token, then a status refresh that it waits for (after
   * the backend's refusal too, without waiting). Resolves to whether it went through; without
   * a token it fails at once and says nothing.
   */
  run(tag: ChangeTag, call: (token: string) => Promise<unknown>): Promise<boolean>;
}

/** The one wrapper every change of the account page goes through. */
export function useAccountChanges(): AccountChanges {
  const { token } = useAuth();
  const { offline, refreshStatus } = useIdentity();
  const actions = useKeyedActions({
    errorText: (reason) => errorText(reason),
    errors: 'last',
    onSucceeded: success,
    onFailed: (error) => {
      failure();
      // A refusal may say that the account is not as the page shows it (a factor turned off on
      // another device, say): what the page shows is read again, as after a change.
      if (isBackendRefusal(error)) void refreshStatus();
    },
  });
  const [dateSaved, setDateSaved] = useState(false);
  const { run: runAction, isBusy } = actions;

  const run = useCallback(
    async (tag: ChangeTag, call: (token: string) => Promise<unknown>): Promise<boolean> => {
      if (!token || isBusy()) return false;
      setDateSaved(false);
      return (await runAction(tag, () => call(token), { followUp: refreshStatus })).ok;
    },
    [token, refreshStatus, runAction, isBusy],
  );

  return {
    busy: actions.busyKey as ChangeTag | null,
    errorFor: (...tags) => actions.errorWhere((key) => (tags as string[]).includes(key)),
    disabled: offline || actions.isBusy(),
    dateSaved,
    setDateSaved,
    run,
  };
}
