import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import styles from './KeyboardSheet.module.css';
import { useModalLayer } from './modalLayer.ts';

export interface KeyboardSheetProps {
  visible: boolean;
  onRequestClose?: () => void;
  children?: ReactNode;
  /** The caller's own class for the sheet, beside the kit's. */
  sheetClassName?: string;
  scrollable?: boolean;
}

const FADE_MS = 160;

export function KeyboardSheet({ visible, onRequestClose, children, sheetClassName, scrollable = true }: KeyboardSheetProps) {
  // Kept mounted through the fade-out, then removed.
  const [mounted, setMounted] = useState(visible);
  const closeRef = useRef(onRequestClose);
  closeRef.current = onRequestClose;
  const layerRef = useRef<HTMLDivElement>(null);
  // Modal to the keyboard too: Tab stays in the sheet and nothing behind it can be reached.
  useModalLayer(layerRef, visible);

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
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeRef.current?.();
    };
    window.addEventListener('keyup', onKeyUp);
    return () => window.removeEventListener('keyup', onKeyUp);
  }, [visible]);

  if (!mounted && !visible) return null;
  const sheet = (
    <div className={sheetClassName ? `${styles.sheet} ${sheetClassName}` : styles.sheet} role="dialog" aria-modal="true">
      {children}
    </div>
  );
  return createPortal(
    <div ref={layerRef} tabIndex={-1} className={`${styles.layer} ${visible ? '' : styles.closing}`}>
      {scrollable ? <div className={styles.scroll}>{sheet}</div> : sheet}
    </div>,
    document.body,
  );
}
