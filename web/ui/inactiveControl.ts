import { useState, type FocusEvent } from 'react';

export interface InactiveControlProps {
  disabled: boolean;
  'aria-disabled': boolean;
  onFocus(): void;
  onBlur(event: FocusEvent<HTMLElement>): void;
}

/**
 * The inactive state of a kit control, without losing the keyboard focus: the engine drops the
 * focus of an element that turns HTML-disabled, and a press that starts a busy action is just
 * such a moment, so the focus would fall to the page and the next key press go nowhere. A busy
 * control, and one that holds the focus when it turns inactive, stays focusable and says it is
 * disabled through `aria-disabled`; the caller refuses its presses. A control that is inactive
 * before it is focused stays plainly disabled and out of the tab order.
 */
export function useInactiveControl(disabled: boolean, busy = false): InactiveControlProps {
  const [focused, setFocused] = useState(false);
  return {
    disabled: disabled && !busy && !focused,
    'aria-disabled': disabled || busy,
    onFocus: () => setFocused(true),
    // The window losing the focus blurs the control but leaves it the document's active element,
    // and it gets the focus back with the window.
    onBlur: (event) => setFocused(document.activeElement === event.currentTarget),
  };
}
