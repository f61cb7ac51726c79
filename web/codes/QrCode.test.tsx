import { render, screen } from '@testing-library/react';
import jsQR from 'jsqr';
import { describe, expect, it } from 'vitest';
import { QrBox } from './QrBox.tsx';
import { QR_DARK, QrCode } from './QrCode.tsx';

/** Paints the drawn SVG's path into pixels with a quiet zone, as a camera would see it. */
function rasterise(svg: SVGSVGElement, scale = 4, quiet = 4): { pixels: Uint8ClampedArray; side: number } {
  const modules = Number(svg.getAttribute('viewBox')?.split(' ')[2]);
  const side = (modules + 2 * quiet) * scale;
  const pixels = new Uint8ClampedArray(side * side * 4).fill(255);
  const d = svg.querySelector('path')?.getAttribute('d') ?? '';
  for (const [, x, y, run] of d.matchAll(/M(\d+) (\d+)h(\d+)v1h-\d+z/g)) {
    for (let m = 0; m < Number(run); m += 1) {
      for (let dy = 0; dy < scale; dy += 1) {
        for (let dx = 0; dx < scale; dx += 1) {
          const px = (Number(x) + m + quiet) * scale + dx;
          const py = (Number(y) + quiet) * scale + dy;
          pixels.fill(0, (py * side + px) * 4, (py * side + px) * 4 + 3);
        }
      }
    }
  }
  return { pixels, side };
}

describe('QrCode', () => {
  it('draws a code that decodes to its text, at the size and in the colours asked', () => {
    const wire = `OP1.${'eyJ2IjoxLCJ0IjoiaWRlbnRpdHkiLCJrIjoib3AtdGVzdC0xIn0'.repeat(6)}.${'A'.repeat(86)}`;
    render(<QrCode value={wire} size={260} label="Code to scan" />);
    const svg = screen.getByRole('img', { name: 'Code to scan' }) as unknown as SVGSVGElement;
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['260', '260']);
    expect(svg.querySelector('path')?.getAttribute('fill')).toBe(QR_DARK);
    expect(svg.querySelector('rect')?.getAttribute('fill')).toBe('#ffffff');
    const { pixels, side } = rasterise(svg);
    expect(jsQR(pixels, side, side)?.data).toBe(wire);
  });

  it('draws nothing for text no code can hold', () => {
    const { container } = render(<QrCode value={'x'.repeat(5000)} size={260} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('QrBox', () => {
  it('holds a spinner while loading, the code once there, and nothing after a failure', () => {
    const { rerender } = render(<QrBox value={null} size={220} loading />);
    expect(screen.getByRole('progressbar')).toBeTruthy();
    rerender(<QrBox value="OP1.a.b" size={220} />);
    expect(screen.getByTestId('qr-code')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    rerender(<QrBox value={null} size={220} />);
    expect(screen.queryByTestId('qr-code')).toBeNull();
    expect(screen.queryByRole('progressbar')).toBeNull();
  });
});
