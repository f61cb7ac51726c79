/** The last circle id or join token that was opened from a link: one memory for both. */
export interface LinkMemory {
  last: string | null;
}

// For the page's life: the tab layout unmounts whenever a screen outside the tabs opens
// (the invitation itself among them), and coming back must not open the same link again.
export const pageLinkMemory: LinkMemory = { last: null };
