import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { jsonBody, requiredText, type Fields } from './fields.ts';
import { previewOf } from './links.ts';
import type { Resource } from './resource.ts';

/**
 * GET /api/mobile/circles/:id/preview answers a circle's preview, without a token;
 * POST /__control/circle-previews {id, preview} puts one in place. Unknown ids answer 404.
 */
export const circles: Resource = (router, store, control) => {
  const state = store.slice('circlePreviews', () => new Map<string, Fields>());
  router.add('GET', '/api/mobile/circles/:id/preview', ({ params }) => {
    const id = params.id ?? '';
    const preview = state().get(id);
    if (!preview) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
    return { status: 200, body: { ...preview, id } };
  });
  control.add('POST', `${CONTROL_PREFIX}/circle-previews`, (ctx) => {
    const body = jsonBody(ctx);
    state().set(requiredText(body, 'id'), previewOf(body));
    return { status: 200, body: { ok: true } };
  });
};
