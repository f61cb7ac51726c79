import { isDesktopShell } from '../platform/desktopBridge.ts';

// Copying and sharing go through whatever the page offers, best first; only when nothing
// is left do these reject, and callers show their own error text.

const COPY_FAILED = 'This platform would not copy to the clipboard.';
const SHARE_FAILED = 'This platform has no way to share or copy a link.';

/** Opens an outside page; inside the desktop shell this lands in the system browser. */
export function openExternal(url: string): void {
  // The shell hands every navigation of its page to an outside address to the system browser
  // and keeps the page. Its web view opens a new window only during the member's own press,
  // so an address that came with a backend answer (the verification provider's page) would
  // never open that way.
  if (isDesktopShell()) {
    window.location.assign(url);
    return;
  }
  window.open(url, '_blank', 'noopener');
}

async function writeAsync(text: string): Promise<boolean> {
  const clipboard = typeof navigator === 'undefined' ? undefined : navigator.clipboard;
  if (!clipboard?.writeText) return false;
  try {
    await clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

function writeThroughTextArea(text: string): boolean {
  const area = document.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.setAttribute('aria-hidden', 'true');
  Object.assign(area.style, { position: 'fixed', top: '-1000px', left: '0', opacity: '0' });
  document.body.appendChild(area);
  try {
    area.select();
    area.setSelectionRange(0, text.length);
    return document.execCommand('copy');
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

async function writeClipboard(text: string): Promise<boolean> {
  return (await writeAsync(text)) || writeThroughTextArea(text);
}

export async function copyToClipboard(text: string): Promise<void> {
  if (!(await writeClipboard(text))) throw new Error(COPY_FAILED);
}

export interface ShareRequest {
  title?: string;
  message?: string;
  url: string;
}

export type ShareResult = 'shared' | 'dismissed' | 'copied';

function isDismissal(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  // AbortError: the member closed the sheet. NotAllowedError: the page may not share now.
  return name === 'AbortError' || name === 'NotAllowedError';
}

export async function shareLink({ title, message, url }: ShareRequest): Promise<ShareResult> {
  const nav = typeof navigator === 'undefined' ? undefined : navigator;
  if (nav && typeof nav.share === 'function') {
    try {
      await nav.share({ title, text: message, url });
      return 'shared';
    } catch (error) {
      if (isDismissal(error)) return 'dismissed';
    }
  }
  if (await writeClipboard(url)) return 'copied';
  throw new Error(SHARE_FAILED);
}
