import { useCallback, useRef, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { failure, success } from '../organism/haptics.ts';
import { useMountedRef } from '../state/mountedRef.ts';

/** One request of the recovery screens at a time, under its tag, with the last failure ready to show. */
export function useRecoveryCall<Tag extends string>() {
  const [busy, setBusy] = useState<Tag | null>(null);
  const [error, setError] = useState<string | null>(null);
  const running = useRef(false);
  const mounted = useMountedRef();

  const run = useCallback(async <T,>(tag: Tag, call: () => Promise<T>): Promise<{ ok: true; value: T } | { ok: false }> => {
    if (running.current) return { ok: false };
    running.current = true;
    setBusy(tag);
    setError(null);
    try {
      const value = await call();
      success();
      return { ok: true, value };
    } catch (reason) {
      failure();
      if (mounted.current) setError(errorText(reason));
      return { ok: false };
    } finally {
      running.current = false;
      if (mounted.current) setBusy(null);
    }
  }, []);

  return { busy, error, run };
}

/** "Log in" after the road ends: the start when this device is still signed in, else the log-in. */
export function loginTarget(status: string): string {
  return status === 'signedIn' ? '/' : '/onboarding/log-in';
}
