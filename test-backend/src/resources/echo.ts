import { authFor } from '../auth.ts';
import type { Resource } from './resource.ts';

const METHODS = ['GET', 'POST', 'PUT', 'PATCH', 'DELETE'] as const;

/**
 * Answers with what it received: the decoded path segment, the method, the JSON headers and
 * the body, so that a client's encoding and headers can be checked end to end. A call that
 * carries a token must carry a valid one and is refused while its account is not in good
 * standing, like every call with a token.
 */
export const echo: Resource = (router, store) => {
  const auth = authFor(store);
  for (const method of METHODS) {
    router.add(method, '/api/mobile/echo/:value', (ctx) => {
      const player = auth.optionalToken(ctx);
      return {
        status: 200,
        body: {
          value: ctx.params.value,
          method: ctx.method,
          contentType: ctx.headers['content-type'] ?? null,
          accept: ctx.headers.accept ?? null,
          playerId: player?.playerId ?? null,
          body: ctx.body,
        },
      };
    });
  }
};
