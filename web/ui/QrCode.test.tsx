import { render, screen } from '@testing-library/react';
import jsQR from 'jsqr';
import { describe, expect, it } from 'vitest';
import { QrBox } from './QrBox.tsx';
import { QR_DARK, QrCode } from './QrCode.tsx';
import { rasteriseQrSvg, rgbaOf } from '../test/qrRaster.ts';

describe('QrCode', () => {
  it('draws a code that decodes to its text, at the size and in the colours asked', () => {
    const wire = `OP1.${'eyJ2IjoxLCJ0IjoiaWRlbnRpdHkiLCJrIjoib3AtdGVzdC0xIn0'.repeat(6)}.${'A'.repeat(86)}`;
    render(<QrCode value={wire} size={260} label="Code to scan" />);
    const svg = screen.getByRole('img', { name: 'Code to scan' }) as unknown as SVGSVGElement;
    expect([svg.getAttribute('width'), svg.getAttribute('height')]).toEqual(['260', '260']);
    expect(svg.querySelector('path')?.getAttribute('fill')).toBe(QR_DARK);
    expect(svg.querySelector('rect')?.getAttribute('fill')).toBe('#ffffff');
    const picture = rasteriseQrSvg(svg.outerHTML);
    expect(jsQR(rgbaOf(picture), picture.width, picture.height)?.data).toBe(wire);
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
