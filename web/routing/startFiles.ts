/**
 * The route files of a signed-out start's first screen (relative to web/app, without `.tsx`).
 * They show with the start texts alone and without the member's stores, and the page shell
 * fetches their chunks alongside the entry instead of after it.
 */
export const START_FILES: ReadonlySet<string> = new Set(['onboarding/_layout', 'onboarding/welcome']);
