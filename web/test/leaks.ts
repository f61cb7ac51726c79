// Test support only: what a screen shows when a value of another type went through as it came.
// Plain, without imports, so that the browser tests can use it too.

/** Texts no screen may show, nor hold in what is said of its controls or in an address. */
export const LEAKED_TEXTS = ['undefined', '[object Object]', 'NaN'] as const;

/** Finds any of `LEAKED_TEXTS` in a text. */
export const LEAKS = new RegExp(LEAKED_TEXTS.map((text) => text.replace(/[[\]]/g, '\\$&')).join('|'));
