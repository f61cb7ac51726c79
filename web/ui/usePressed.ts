import { useState, type PointerEvent } from 'react';

export interface PressHandlers {
  onPointerDown(event: PointerEvent): void;
  onPointerUp(): void;
  onPointerLeave(): void;
  onPointerCancel(): void;
}

/**
 * Whether a control is held down, for the pressed looks the kit draws itself (the
 * pointer may slide off, which ends the press like lifting it does).
 */
export function usePressed(enabled: boolean, onChange?: (pressed: boolean) => void): [boolean, PressHandlers] {
  const [pressed, setPressed] = useState(false);
  const set = (next: boolean) => {
    setPressed((prev) => {
      if (prev !== next) onChange?.(next);
      return next;
    });
  };
  return [
    pressed && enabled,
    {
      onPointerDown: (event) => {
        if (enabled && event.button === 0) set(true);
      },
      onPointerUp: () => set(false),
      onPointerLeave: () => set(false),
      onPointerCancel: () => set(false),
    },
  ];
}
