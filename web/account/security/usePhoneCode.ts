import { useCallback, useRef, useState } from 'react';
import { sendTwoFactorCode } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import type { TwoFactorChannel } from '../../api/players.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';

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
  const [busy, setBusy] = useState<TwoFactorChannel | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const guard = useAnswerGuard(token);

  const request = useCallback(
    (channel: TwoFactorChannel | null, shownAs: TwoFactorChannel = 'sms') => {
      if (!token || running.current) return;
      running.current = true;
      const ticket = guard.take();
      setBusy(channel ?? shownAs);
      setError(null);
      void sendTwoFactorCode(token, channel ?? undefined)
        .then((answer) => {
          if (ticket.live) setSent({ to: answer.sentTo });
        })
        .catch((reason: unknown) => {
          if (ticket.live) setError(errorText(reason));
        })
        .finally(() => {
          running.current = false;
          if (ticket.live) setBusy(null);
        });
    },
    [token, guard],
  );

  const reset = useCallback(() => {
    guard.reset();
    running.current = false;
    setSent(null);
    setBusy(null);
    setError(null);
  }, [guard]);

  return { sent: sent !== null, sentTo: sent?.to ?? null, busy, error, request, reset };
}
