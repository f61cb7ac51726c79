import type { Resource } from './resource.ts';

/** Readiness probe for scripts that start the backend. */
export const health: Resource = (router) => {
  router.add('GET', '/api/mobile/health', () => ({ status: 200, body: { ok: true } }));
};
