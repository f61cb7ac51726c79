import { useCallback, useEffect, useRef, useState } from 'react';
import { useAppState } from '../platform/appState.ts';

/**
 * Where the camera stands: `checking` the permission, `needed` (the member can be asked),
 * `blocked` (the platform will not ask again), `starting`, `live`, or `unavailable` (no
 * camera, or none that would open).
 */
export type CameraState = 'checking' | 'needed' | 'blocked' | 'starting' | 'live' | 'unavailable';

export interface Camera {
  state: CameraState;
  stream: MediaStream | null;
  /** Asks for the camera (the "Allow the camera" button). */
  ask(): void;
}

type Permission = 'granted' | 'prompt' | 'denied' | 'unknown';

async function cameraPermission(): Promise<Permission> {
  try {
    const status = await navigator.permissions.query({ name: 'camera' as PermissionName });
    return status.state;
  } catch {
    // Not every engine can be asked about the camera; asking for it is the only way to know.
    return 'unknown';
  }
}

function stopStream(stream: MediaStream): void {
  for (const track of stream.getTracks()) track.stop();
}

const CONSTRAINTS: MediaStreamConstraints = { audio: false, video: { facingMode: 'environment' } };

/**
 * The back camera while `enabled`; the stream stops when disabled or unmounted. While the page
 * is hidden (the window in the tray) the camera is let go, so that its light goes off and other
 * programs may have it, and it opens again, unasked, once the page is shown.
 */
export function useCamera(enabled: boolean): Camera {
  const [state, setState] = useState<CameraState>('checking');
  const [stream, setStream] = useState<MediaStream | null>(null);
  // Each start takes a number; a stream that arrives for an older one (or after the end) is stopped.
  const attempt = useRef(0);
  const held = useRef<MediaStream | null>(null);
  const shown = useAppState() === 'active';
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const stateRef = useRef(state);
  stateRef.current = state;
  // A camera that was on its way or open when the page was hidden: it opens again once shown.
  const owed = useRef(false);

  const release = useCallback(() => {
    attempt.current += 1;
    if (held.current) stopStream(held.current);
    held.current = null;
    setStream(null);
  }, []);

  const start = useCallback(async () => {
    const mine = ++attempt.current;
    const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    if (!devices?.getUserMedia) {
      setState('unavailable');
      return;
    }
    setState('starting');
    if (!shownRef.current) {
      owed.current = true;
      return;
    }
    try {
      const opened = await devices.getUserMedia(CONSTRAINTS);
      if (mine !== attempt.current) {
        stopStream(opened);
        return;
      }
      held.current = opened;
      setStream(opened);
      setState('live');
    } catch (error) {
      if (mine !== attempt.current) return;
      const name = (error as { name?: unknown } | null)?.name;
      if (name === 'NotAllowedError' || name === 'SecurityError') {
        // A prompt the member closed can be shown again; a refusal the platform keeps cannot.
        setState((await cameraPermission()) === 'prompt' ? 'needed' : 'blocked');
      } else {
        setState('unavailable');
      }
    }
  }, []);

  useEffect(() => {
    if (!enabled) {
      release();
      return undefined;
    }
    let live = true;
    setState('checking');
    void cameraPermission().then((permission) => {
      if (!live) return;
      if (permission === 'granted') void start();
      else setState(permission === 'denied' ? 'blocked' : 'needed');
    });
    return () => {
      live = false;
      release();
    };
  }, [enabled, start, release]);

  useEffect(() => {
    if (!enabled) {
      owed.current = false;
      return;
    }
    if (!shown) {
      const current = stateRef.current;
      if (current !== 'starting' && current !== 'live') return;
      owed.current = true;
      release();
      // What shows when the page comes back, until the camera is live again.
      setState('starting');
      return;
    }
    if (!owed.current) return;
    owed.current = false;
    void start();
  }, [enabled, shown, start, release]);

  const ask = useCallback(() => void start(), [start]);
  return { state, stream, ask };
}
