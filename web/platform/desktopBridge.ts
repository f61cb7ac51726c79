/** The command channel that the desktop shell's web-view framework installs on every page. */
export interface DesktopBridge {
  /** Rejects with the command's error text as a plain string. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  // Declared with var so that it becomes a property of the global object.
  // eslint-disable-next-line no-var
  var __WEBVIEW_BRIDGE__: DesktopBridge | undefined;
}

/** The shell's bridge, or null in a plain browser. Looked up on every call: never cached. */
export function desktopBridge(): DesktopBridge | null {
  const bridge = globalThis.__WEBVIEW_BRIDGE__;
  return bridge !== undefined && bridge !== null && typeof bridge.invoke === 'function' ? bridge : null;
}

/** True exactly when the page runs inside the desktop shell. */
export function isDesktopShell(): boolean {
  const bridge: unknown = globalThis.__WEBVIEW_BRIDGE__;
  return bridge !== undefined && bridge !== null;
}
