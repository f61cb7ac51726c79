import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import styles from './KeyboardSheet.module.css';
import { isTopLayer, useModalLayer } from './modalLayer.ts';

export interface KeyboardSheetProps {
  visible: boolean;
  onRequestClose?: () => void;
  children?: ReactNode;
  /** The caller's own class for the sheet, beside the kit's. */
  sheetClassName?: string;
  /** The caller's own class for the scrim around the sheet, beside the kit's. */
  layerClassName?: string;
  scrollable?: boolean;
  /** The sheet's accessible name, when no heading inside it gives one. */
  label?: string;
  /** The id of the sheet's title inside it, which names the sheet (in place of `label`). */
  labelledBy?: string;
  /** The id of the text inside the sheet that says what it is about, beside its name. */
  describedBy?: string;
  /** Stays above every sheet opened after it (an incoming call): those wait beneath it. */
  onTop?: boolean;
  /**
   * Opens by itself (a ring, the account's standing), not on the member's press: the focus goes
   * to the sheet, not to its first button, so a key the member meant for what had the focus
   * (Return in the chat box) presses nothing in it; Tab reaches its controls. Name the sheet
   * (`labelledBy` or `label`): that is what is announced as the focus lands.
   */
  unprompted?: boolean;
}

const FADE_MS = 160;

export function KeyboardSheet({
  visible,
  onRequestClose,
  children,
  sheetClassName,
  layerClassName,
  scrollable = true,
  label,
  labelledBy,
  describedBy,
  onTop = false,
  unprompted = false,
}: KeyboardSheetProps) {
  // Kept mounted through the fade-out, then removed.
  const [mounted, setMounted] = useState(visible);
  const closeRef = useRef(onRequestClose);
  closeRef.current = onRequestClose;
  const layerRef = useRef<HTMLDivElement>(null);
  const sheetRef = useRef<HTMLDivElement>(null);
  // Modal to the keyboard too: Tab stays in the sheet and nothing behind it can be reached.
  useModalLayer(layerRef, visible, { onTop, ...(unprompted ? { entry: sheetRef } : {}) });

  useEffect(() => {
    if (visible) {
      setMounted(true);
      return undefined;
    }
    const timer = setTimeout(() => setMounted(false), FADE_MS);
    return () => clearTimeout(timer);
  }, [visible]);

  useEffect(() => {
    if (!visible) return undefined;
    // On release, so the key press that closes the sheet does not reach what lies beneath.
    // Only the topmost sheet hears it: the one beneath an incoming call stays open.
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && isTopLayer(layerRef.current)) closeRef.current?.();
    };
    window.addEventListener('keyup', onKeyUp);
    return () => window.removeEventListener('keyup', onKeyUp);
  }, [visible]);

  if (!mounted && !visible) return null;
  const sheet = (
    <div
      ref={sheetRef}
      className={sheetClassName ? `${styles.sheet} ${sheetClassName}` : styles.sheet}
      role="dialog"
      aria-modal="true"
      aria-label={labelledBy ? undefined : label}
      aria-labelledby={labelledBy}
      aria-describedby={describedBy}
      tabIndex={unprompted ? -1 : undefined}
    >
      {children}
    </div>
  );
  return createPortal(
    <div ref={layerRef} tabIndex={-1} className={[styles.layer, layerClassName, visible ? '' : styles.closing].filter(Boolean).join(' ')}>
      {scrollable ? <div className={styles.scroll}>{sheet}</div> : sheet}
    </div>,
    document.body,
  );
}
