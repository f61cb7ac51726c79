import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { GreyPicture } from '../../web/test/qrRaster.ts';

// Chromium's fake camera plays a Y4M file (a text header, then frames of raw YUV 4:2:0) and
// reads it again each time a page opens the camera, so a test can change what the camera
// sees between scans by rewriting the file.

const WIDTH = 640;
const HEIGHT = 480;
// Chromium reads these frames in the video range: 16 is black and 235 white.
const BLACK = 16;
const WHITE = 235;

export interface FakeCamera {
  /** Chromium arguments that make the file the page's only camera, granted without a prompt. */
  args: string[];
  /** Shows the picture, centred on a white frame, from the next time the camera opens. */
  show(picture: GreyPicture): void;
  remove(): void;
}

function frameOf(picture: GreyPicture): Buffer {
  if (picture.width > WIDTH || picture.height > HEIGHT) throw new Error('the picture is larger than the camera frame');
  const luma = Buffer.alloc(WIDTH * HEIGHT, WHITE);
  const left = Math.floor((WIDTH - picture.width) / 2);
  const top = Math.floor((HEIGHT - picture.height) / 2);
  for (let y = 0; y < picture.height; y += 1) {
    for (let x = 0; x < picture.width; x += 1) {
      const value = picture.luma[y * picture.width + x] ?? 255;
      luma[(top + y) * WIDTH + left + x] = BLACK + Math.round(((WHITE - BLACK) * value) / 255);
    }
  }
  // No colour: both chroma planes sit at their middle value.
  const chroma = Buffer.alloc(WIDTH * HEIGHT / 2, 128);
  return Buffer.concat([Buffer.from('FRAME\n'), luma, chroma]);
}

export function fakeCamera(): FakeCamera {
  const folder = mkdtempSync(join(tmpdir(), 'op-e2e-camera-'));
  const file = join(folder, 'camera.y4m');
  const show = (picture: GreyPicture) => {
    const frame = frameOf(picture);
    writeFileSync(file, Buffer.concat([Buffer.from(`YUV4MPEG2 W${WIDTH} H${HEIGHT} F10:1 Ip A1:1 C420jpeg\n`), frame, frame]));
  };
  // The camera must open even before a test has put a code in front of it.
  show({ width: 2, height: 2, luma: new Uint8Array(4).fill(255) });
  return {
    args: ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', `--use-file-for-fake-video-capture=${file}`],
    show,
    remove: () => rmSync(folder, { recursive: true, force: true }),
  };
}
