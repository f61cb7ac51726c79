import { useCallback, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { hasInAppHistory } from './history.ts';

/**
 * Back to the screen before, or to `fallbackHref` for a screen with nowhere to go back to
 * inside the app (opened straight from its address, or redirected to).
 */
export function useGoBack(fallbackHref = '/'): () => void {
  const navigate = useNavigate();
  const location = useLocation();
  // The entry a press already left: a second press before the page moved on would step back
  // once more, past the screen the member meant to reach (and out of the app from the second).
  const leaving = useRef<string | null>(null);
  return useCallback(() => {
    if (leaving.current === location.key) return;
    leaving.current = location.key;
    if (hasInAppHistory(location)) void navigate(-1);
    else void navigate(fallbackHref, { replace: true });
  }, [navigate, location, fallbackHref]);
}
