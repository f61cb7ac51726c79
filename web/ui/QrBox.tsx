import type { CSSProperties } from 'react';
import { Colors, Spacing, Spinner } from './index.ts';
import { QR_LIGHT, QrCode } from './QrCode.tsx';
import type { QrLevel } from './qrMatrix.ts';
import styles from './QrBox.module.css';

export interface QrBoxProps {
  /** The code to show; null shows an empty box (after a failure, say). */
  value: string | null;
  /** Size of the code itself; the box adds its padding around it. */
  size: number;
  /** Shows a spinner instead of the code. */
  loading?: boolean;
  level?: QrLevel;
  label?: string;
}

const PADDING = Spacing.three;

/** The white box every shown code stands in, with a spinner while the code is on its way. */
export function QrBox({ value, size, loading = false, level = 'M', label }: QrBoxProps) {
  // The box grows with the code; its light is the code's own, so the quiet zone runs on unbroken.
  const box: CSSProperties = { width: size + 2 * PADDING, height: size + 2 * PADDING, padding: PADDING, backgroundColor: QR_LIGHT };
  return (
    <div className={styles.box} style={box}>
      {loading ? (
        <Spinner color={Colors.background} size="large" label={label} />
      ) : value !== null ? (
        <QrCode value={value} size={size} level={level} label={label} />
      ) : null}
    </div>
  );
}
