// Test support only: a drawn QR code (the markup of the client's QR component) as the grey
// picture a camera would see, with a quiet zone around it.

export interface GreyPicture {
  width: number;
  height: number;
  /** One byte per pixel, 0 black to 255 white. */
  luma: Uint8Array;
}

/** Paints the code's dark runs at `scale` pixels per module, `quiet` modules of white around. */
export function rasteriseQrSvg(markup: string, scale = 4, quiet = 4): GreyPicture {
  const modules = Number(/viewBox="0 0 (\d+) \d+"/.exec(markup)?.[1]);
  const d = /<path[^>]* d="([^"]*)"/.exec(markup)?.[1] ?? '';
  if (!Number.isInteger(modules) || d === '') throw new Error('not a drawn QR code');
  const side = (modules + 2 * quiet) * scale;
  const luma = new Uint8Array(side * side).fill(255);
  for (const [, x, y, run] of d.matchAll(/M(\d+) (\d+)h(\d+)v1h-\d+z/g)) {
    const left = (Number(x) + quiet) * scale;
    const width = Number(run) * scale;
    for (let dy = 0; dy < scale; dy += 1) {
      const row = ((Number(y) + quiet) * scale + dy) * side;
      luma.fill(0, row + left, row + left + width);
    }
  }
  return { width: side, height: side, luma };
}

/** The picture as RGBA, the form QR decoders read. */
export function rgbaOf({ luma }: GreyPicture): Uint8ClampedArray {
  const rgba = new Uint8ClampedArray(luma.length * 4);
  luma.forEach((value, i) => {
    rgba.fill(value, i * 4, i * 4 + 3);
    rgba[i * 4 + 3] = 255;
  });
  return rgba;
}
