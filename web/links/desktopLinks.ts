import { isDesktopShell } from '../api/request.ts';
import { parseJoinToken } from './joinLinks.ts';
import { savePendingLink } from './pendingLink.ts';

/** The DOM event by which the desktop shell hands a link of its scheme to the page. */
export const DEEP_LINK_EVENT = 'op-deep-link';

/** The join token an `op-deep-link` event carries, or null (no text, or no invitation in it). */
export function joinTokenOfEvent(event: Event): string | null {
  const detail = (event as CustomEvent<unknown>).detail;
  return typeof detail === 'string' ? parseJoinToken(detail) : null;
}

// Listeners that act on links right away (the signed-in root opens them wherever the
// member is). While there is none, a link is kept as the pending link, which the tab
// layout reads when it mounts.
let consumers = 0;

/** Marks a listener that handles links itself; the returned function unmarks it. */
export function takeDesktopLinks(): () => void {
  consumers += 1;
  let released = false;
  return () => {
    if (released) return;
    released = true;
    consumers -= 1;
  };
}

let keeperInstalled = false;

/**
 * Listens for the shell's links from the moment the client starts, inside the shell only.
 * A link that arrives while nothing handles links (the page still starting, the member
 * signed out) is stored as the pending link instead of being lost. Installs once per page;
 * the returned function removes the listener again.
 */
export function keepDesktopLinks(target: Window = window): () => void {
  if (keeperInstalled || !isDesktopShell()) return () => undefined;
  keeperInstalled = true;
  const keep = (event: Event) => {
    if (consumers > 0) return;
    const token = joinTokenOfEvent(event);
    if (token !== null) void savePendingLink(token);
  };
  target.addEventListener(DEEP_LINK_EVENT, keep);
  return () => {
    target.removeEventListener(DEEP_LINK_EVENT, keep);
    keeperInstalled = false;
  };
}
