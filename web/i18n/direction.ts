import { isRTL } from './locales.ts';

export type TextDirection = 'ltr' | 'rtl';

// The UI toolkit's own direction setting. The web view lays out by the page's root direction, so this
// changes nothing on screen; it is kept so the toolkit and the page agree about the locale in force.
let toolkitDirection: TextDirection = 'ltr';

export function directionOf(code: string): TextDirection {
  return isRTL(code) ? 'rtl' : 'ltr';
}

export function getToolkitDirection(): TextDirection {
  return toolkitDirection;
}

export function setToolkitDirection(direction: TextDirection): void {
  toolkitDirection = direction;
}

// The page's direction is set once per page life; a later change of direction waits for a reload.
export function applyDirection(code: string): void {
  const direction = directionOf(code);
  document.documentElement.dir = direction;
  setToolkitDirection(direction);
}
