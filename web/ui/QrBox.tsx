import type { CSSProperties } from 'react';
import { Colors, Radius, Spacing, Spinner } from './index.ts';
import { QR_LIGHT, QrCode } from './QrCode.tsx';
import type { QrLevel } from './qrMatrix.ts';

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
  const box: CSSProperties = {
    boxSizing: 'border-box',
    width: size + 2 * PADDING,
    height: size + 2 * PADDING,
    padding: PADDING,
    borderRadius: Radius.md,
    backgroundColor: QR_LIGHT,
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    alignSelf: 'center',
    flexShrink: 0,
  };
  return (
    <div style={box}>
      {loading ? (
        <Spinner color={Colors.background} size="large" label={label} />
      ) : value !== null ? (
        <QrCode value={value} size={size} level={level} label={label} />
      ) : null}
    </div>
  );
}
