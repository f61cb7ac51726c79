/** The `void` colour of the palette, as the first paint and the empty screens show it. */
export const VOID_BACKGROUND = 'rgba(8,4,16,1.00)';
