import { create } from 'qrcode';

export type QrLevel = 'L' | 'M' | 'Q' | 'H';

export interface QrMatrix {
  /** Modules per side. */
  size: number;
  dark(x: number, y: number): boolean;
}

/** The modules of a QR code for the text, or null for text no QR code can hold. */
export function qrMatrix(text: string, level: QrLevel = 'M'): QrMatrix | null {
  try {
    const { modules } = create(text, { errorCorrectionLevel: level });
    return { size: modules.size, dark: (x, y) => modules.data[y * modules.size + x] === 1 };
  } catch {
    return null;
  }
}

/** The dark modules as one SVG path in module units, a rectangle per run along each row. */
export function qrPath(matrix: QrMatrix): string {
  const parts: string[] = [];
  for (let y = 0; y < matrix.size; y += 1) {
    let x = 0;
    while (x < matrix.size) {
      if (!matrix.dark(x, y)) {
        x += 1;
        continue;
      }
      const start = x;
      while (x < matrix.size && matrix.dark(x, y)) x += 1;
      parts.push(`M${start} ${y}h${x - start}v1h-${x - start}z`);
    }
  }
  return parts.join('');
}
