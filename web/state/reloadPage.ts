/** Starts the page afresh, so that every store begins again from storage. */
export function reloadPage(): void {
  globalThis.location.reload();
}
