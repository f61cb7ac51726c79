/** Whether this window can carry calls at all; some web views ship without WebRTC. */
export function hasWebRtc(): boolean {
  return typeof globalThis.RTCPeerConnection === 'function';
}

/** Calls are part of this build; the window may still lack what they need (`hasWebRtc`). */
export const VIDEO_SUPPORTED = true;
