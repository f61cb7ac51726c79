import { useEffect, useMemo, useRef, useState } from 'react';
import { API_BASE_URL } from '../api/request.ts';
import styles from './Presence.module.css';

/** The backend's origin: the only place frame messages go, and the only one a frame may show. */
export function backendOrigin(): string {
  return new URL(API_BASE_URL).origin;
}

// Scripts, and the page's own origin for what it loads itself; no way to take over the
// window (top navigation), open others, or submit forms elsewhere.
export const FRAME_SANDBOX = 'allow-scripts allow-same-origin';

export interface FrameMessage {
  type: string;
  state: unknown;
}

export interface BackendFrameProps {
  /** A path on the backend, such as `/maps/people.html`. */
  path: string;
  title: string;
  message: FrameMessage;
  height: number;
}

/**
 * A backend page in a frame that is told its state: once the frame has loaded, and again
 * whenever the message changes, as JSON text with the backend's origin as the target, so it
 * reaches no other page the frame might have been sent to.
 */
export function BackendFrame({ path, title, message, height }: BackendFrameProps) {
  const frame = useRef<HTMLIFrameElement>(null);
  // Counts loads: a page that reloads (or is sent back) starts blank and needs the state again.
  const [loads, setLoads] = useState(0);
  const text = useMemo(() => JSON.stringify(message), [message]);
  const origin = backendOrigin();

  useEffect(() => {
    if (loads === 0) return;
    frame.current?.contentWindow?.postMessage(text, origin);
  }, [loads, text, origin]);

  return (
    <iframe
      ref={frame}
      src={`${origin}${path}`}
      title={title}
      sandbox={FRAME_SANDBOX}
      referrerPolicy="no-referrer"
      onLoad={() => setLoads((n) => n + 1)}
      className={styles.frame}
      style={{ height }}
    />
  );
}
