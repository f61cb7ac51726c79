import type { Location } from 'react-router';

/**
 * Whether the app has an entry of its own to go back to. The browser router numbers its
 * entries in the history state (`idx`: 0 for the entry the page was opened on, one more per
 * push), and a replace keeps the number. So after a redirect the first screen is still
 * entry 0 although its location key is no longer the router's "default" one, and going back
 * from it would leave the app (in a browser) or do nothing (in the desktop shell). Without
 * that number (a router that keeps its history in memory) the first entry's key is all
 * there is to go by.
 */
export function hasInAppHistory(location: Location): boolean {
  const state: unknown = typeof window === 'undefined' ? null : window.history.state;
  const index = typeof state === 'object' && state !== null ? (state as { idx?: unknown }).idx : undefined;
  if (typeof index === 'number') return index > 0;
  return location.key !== 'default';
}
