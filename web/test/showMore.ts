import { fireEvent, screen } from '@testing-library/react';

/**
 * A long list's "Show more" button, found by its label. A role query works out the name of
 * every control on the screen first, which in jsdom takes seconds once a list holds a hundred
 * rows; the label finds the same button at once.
 */
export function showMoreButton(): HTMLButtonElement | null {
  return screen.queryByText('Show more')?.closest('button') ?? null;
}

/** Presses "Show more"; fails when the list offers none. */
export function pressShowMore(): void {
  const button = showMoreButton();
  if (button === null) throw new Error('no "Show more" button on the screen');
  fireEvent.click(button);
}
