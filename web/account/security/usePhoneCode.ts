import { useCallback, useState } from 'react';
import { sendTwoFactorCode } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import type { TwoFactorChannel } from '../../api/players.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';

export interface PhoneCode {
  /** A code went out in this visit (the answer may not say where). */
  sent: boolean;
  /** Where the last code went, as the backend writes it; null when it did not say, or before one went out. */
  sentTo: string | null;
  /** The channel button that shows the spinner, or null. */
  busy: TwoFactorChannel | null;
  error: string | null;
  /**
   * Asks for a code: over `channel`, or over the phone factor's own channel when none is
   * named (`shownAs` then says which button spins). Ignored while a request runs.
   */
  request(channel: TwoFactorChannel | null, shownAs?: TwoFactorChannel): void;
  /** Forgets the sent-to number and the failure; a request in flight no longer counts. */
  reset(): void;
}

/** The phone row of the screens that confirm a change with a second factor. */
export function usePhoneCode(token: string | null): PhoneCode {
  const [sent, setSent] = useState<{ to: string | null } | null>(null);
  // A code asked for one sign-in must not answer into another's screen.
  const actions = useKeyedActions({ errorText: (reason) => errorText(reason), errors: 'last', scope: [token] });
  const { run, reset: resetActions } = actions;

  const request = useCallback(
    (channel: TwoFactorChannel | null, shownAs: TwoFactorChannel = 'sms') => {
      if (!token) return;
      void run(channel ?? shownAs, () => sendTwoFactorCode(token, channel ?? undefined)).then((result) => {
        if (result.ok) setSent({ to: result.value.sentTo });
      });
    },
    [token, run],
  );

  const reset = useCallback(() => {
    resetActions();
    setSent(null);
  }, [resetActions]);

  const busy = actions.busyKey === 'sms' || actions.busyKey === 'whatsapp' ? actions.busyKey : null;
  return { sent: sent !== null, sentTo: sent?.to ?? null, busy, error: actions.error, request, reset };
}
