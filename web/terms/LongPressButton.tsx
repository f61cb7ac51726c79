import { useEffect, useRef, type MouseEvent, type ReactNode } from 'react';

export interface LongPressButtonProps {
  className?: string;
  disabled?: boolean;
  onPress: () => void;
  /** A press held for half a second, or the context-menu click of a mouse; without it a press is a press. */
  onLongPress?: (() => void) | undefined;
  children: ReactNode;
}

const HOLD_MS = 500;

/** A button that does one thing when pressed and another when held. */
export function LongPressButton({ className, disabled = false, onPress, onLongPress, children }: LongPressButtonProps) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // A hold that opened the long action must not also count as a press when it lifts.
  const held = useRef(false);
  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  useEffect(() => cancel, []);

  return (
    <button
      type="button"
      className={className}
      disabled={disabled}
      onPointerDown={(event) => {
        if (event.button !== 0 || !onLongPress) return;
        held.current = false;
        cancel();
        timer.current = setTimeout(() => {
          held.current = true;
          onLongPress();
        }, HOLD_MS);
      }}
      onPointerUp={cancel}
      onPointerLeave={cancel}
      onPointerCancel={cancel}
      onContextMenu={(event: MouseEvent) => {
        if (!onLongPress) return;
        event.preventDefault();
        cancel();
        onLongPress();
      }}
      onClick={() => {
        if (held.current) {
          held.current = false;
          return;
        }
        onPress();
      }}
    >
      {children}
    </button>
  );
}
