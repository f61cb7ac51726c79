import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

// The blank view keeps the window in the void colour until the client has rendered;
// #root is a flex container, so `flex:1` makes it fill the window.
export const BLANK_VIEW = `<div style="display:flex;flex:1;background-color:${VOID_BACKGROUND}"></div>`;

const EMPTY_ROOT = '<div id="root"></div>';

export function withBlankView(html: string): string {
  if (!html.includes(EMPTY_ROOT)) throw new Error(`page shell has no empty ${EMPTY_ROOT}`);
  return html.replace(EMPTY_ROOT, `<div id="root">${BLANK_VIEW}</div>`);
}

/** The not-found and site-map pages: the same shell without the blank view. */
export function withoutBlankView(html: string): string {
  return html.replace(BLANK_VIEW, '');
}
