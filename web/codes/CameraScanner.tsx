import { useEffect, useLayoutEffect, useRef } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { Colors, OPButton, OPText, Spinner } from '../ui/index.ts';
import { useCamera } from './cameraAccess.ts';
import { loadFrameDecoder } from './frameDecoder.ts';
import styles from './Codes.module.css';

export interface CameraScannerProps {
  /** Called with the text of each QR code the camera sees. */
  onCode: (text: string) => void;
  /** Largest side of the square view in pixels; it shrinks with a narrow column. */
  size?: number;
}

/** How often a frame is decoded; enough for a code held up to the camera. */
const FRAME_GAP_MS = 120;
/** Frames are scaled down to this side before decoding: faster, and codes still read. */
const DECODE_SIDE = 720;
/** The same code in view is reported again only after this long. */
const REPEAT_GAP_MS = 2_000;

/**
 * The back camera as a square view that decodes QR codes (and nothing else), with the
 * permission states around it. Every screen that scans a code uses this one.
 */
export function CameraScanner({ onCode, size = 320 }: CameraScannerProps) {
  const { t } = useTranslation();
  const camera = useCamera(true);
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const onCodeRef = useRef(onCode);
  onCodeRef.current = onCode;

  // Bound in the same commit that drops the spinner, so a live view never shows without its stream.
  useLayoutEffect(() => {
    const video = videoRef.current;
    if (!video || !camera.stream) return undefined;
    video.srcObject = camera.stream;
    try {
      // A muted inline video may play on its own; where it may not, the view stays dark.
      void video.play()?.catch(() => undefined);
    } catch {
      // An engine without media playback shows no picture; the states around it still work.
    }
    return () => {
      video.srcObject = null;
    };
  }, [camera.stream]);

  useEffect(() => {
    if (camera.state !== 'live') return undefined;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const canvas = document.createElement('canvas');
    let last: { text: string; at: number } | null = null;
    void loadFrameDecoder().then(
      (decode) => {
        const tick = () => {
          if (!live) return;
          const video = videoRef.current;
          const context = canvas.getContext('2d', { willReadFrequently: true });
          if (video && context && video.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA && video.videoWidth > 0) {
            const scale = Math.min(1, DECODE_SIDE / Math.max(video.videoWidth, video.videoHeight));
            canvas.width = Math.round(video.videoWidth * scale);
            canvas.height = Math.round(video.videoHeight * scale);
            context.drawImage(video, 0, 0, canvas.width, canvas.height);
            const frame = context.getImageData(0, 0, canvas.width, canvas.height);
            const text = decode(frame.data, frame.width, frame.height);
            const now = Date.now();
            if (text !== null && (last === null || last.text !== text || now - last.at >= REPEAT_GAP_MS)) {
              last = { text, at: now };
              onCodeRef.current(text);
            }
          }
          timer = setTimeout(tick, FRAME_GAP_MS);
        };
        tick();
      },
      () => undefined,
    );
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [camera.state]);

  switch (camera.state) {
    case 'needed':
      return (
        <div className={styles.column}>
          <OPText tone="secondary">{t('app.barcodes.cameraNeeded')}</OPText>
          <OPButton variant="secondary" label={t('app.barcodes.allowCamera')} onPress={camera.ask} />
        </div>
      );
    case 'blocked':
      return <OPText tone="secondary">{t('app.barcodes.cameraOff')}</OPText>;
    case 'unavailable':
      return <OPText tone="secondary">{t('app.barcodes.noCamera')}</OPText>;
    default:
      return (
        <div className={styles.camera} style={{ maxWidth: size }}>
          {camera.state === 'live' ? null : <Spinner color={Colors.text} size="large" />}
          <video
            ref={videoRef}
            aria-label={t('app.barcodes.cameraLabel')}
            muted
            playsInline
            className={camera.state === 'live' ? styles.cameraVideo : `${styles.cameraVideo} ${styles.cameraStarting}`}
          />
        </div>
      );
  }
}
