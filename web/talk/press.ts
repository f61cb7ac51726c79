/*
 * A call tile and a voice-room row open the participant sheet when pressed anywhere, by
 * mouse or by Return and Space, but they hold buttons of their own (a badge's "Unmute", the
 * widgets' menu): a press on one of those belongs to that button alone.
 */

const OWN_CONTROLS = 'button, a[href], input, select, textarea, [role="button"], [role="menuitem"]';

/** The press reached `surface` on the surface itself, not through a control inside it. */
export function pressedSurface(surface: Element, target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const control = target.closest(OWN_CONTROLS);
  return control === null || control === surface || !surface.contains(control);
}

/** Return or Space on the focused surface itself activates it, as they do a button. */
export function activatesSurface(surface: Element, event: { key: string; target: EventTarget | null; repeat?: boolean }): boolean {
  return (event.key === 'Enter' || event.key === ' ') && event.target === surface && event.repeat !== true;
}
