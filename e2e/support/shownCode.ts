import jsQR from 'jsqr';
import type { Page } from 'playwright-core';
import { rasteriseQrSvg, rgbaOf, type GreyPicture } from '../../web/test/qrRaster.ts';

/** The code a page shows, read off its drawing the way a camera would read it. */
export async function shownCode(page: Page): Promise<{ wire: string; picture: GreyPicture }> {
  const drawing = page.getByTestId('qr-code');
  await drawing.waitFor();
  const picture = rasteriseQrSvg(await drawing.evaluate((el) => el.outerHTML));
  const wire = jsQR(rgbaOf(picture), picture.width, picture.height)?.data;
  if (!wire) throw new Error('the shown code does not decode');
  return { wire, picture };
}
