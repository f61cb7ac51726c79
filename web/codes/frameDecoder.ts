// The QR decoder runs on frames drawn from the camera; it loads only when a camera view first
// goes live, so no screen pays for it before it scans.

export type FrameDecoder = (pixels: Uint8ClampedArray, width: number, height: number) => string | null;

let loading: Promise<FrameDecoder> | null = null;

export function loadFrameDecoder(): Promise<FrameDecoder> {
  loading ??= import('jsqr').then(
    ({ default: jsQR }): FrameDecoder =>
      (pixels, width, height) => {
        const found = jsQR(pixels, width, height, { inversionAttempts: 'attemptBoth' });
        return found && found.data !== '' ? found.data : null;
      },
    (error: unknown) => {
      // A failed chunk load is tried again by the next camera view.
      loading = null;
      throw error;
    },
  );
  return loading;
}
