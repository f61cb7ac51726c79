import { useMemo } from 'react';
import { qrMatrix, qrPath, type QrLevel } from './qrMatrix.ts';
import styles from './QrBox.module.css';

/** The colours every code of this client is drawn in. */
export const QR_DARK = '#080410';
export const QR_LIGHT = '#ffffff';

export interface QrCodeProps {
  /** The text the code carries. */
  value: string;
  /** Width and height in pixels. */
  size: number;
  level?: QrLevel;
  dark?: string;
  light?: string;
  /** Accessible name of the picture. */
  label?: string;
}

/** A QR code as SVG: crisp at any size and drawn without a canvas. Text no code can hold draws nothing. */
export function QrCode({ value, size, level = 'M', dark = QR_DARK, light = QR_LIGHT, label }: QrCodeProps) {
  const matrix = useMemo(() => qrMatrix(value, level), [value, level]);
  const path = useMemo(() => (matrix ? qrPath(matrix) : ''), [matrix]);
  if (matrix === null) return null;
  return (
    <svg
      role="img"
      aria-label={label}
      width={size}
      height={size}
      viewBox={`0 0 ${matrix.size} ${matrix.size}`}
      shapeRendering="crispEdges"
      data-testid="qr-code"
      className={styles.code}
    >
      <rect width={matrix.size} height={matrix.size} fill={light} />
      <path d={path} fill={dark} />
    </svg>
  );
}
