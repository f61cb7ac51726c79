import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';

const DEFAULT_LIMIT = 50;
const MAX_LIMIT = 100;

/**
 * One page of a list by cursor: the cursor is the id of the last record handed out, so a
 * record added meanwhile at the front never shifts the next page.
 */
export function pageBy<T extends { id: string }>(ctx: RequestContext, all: readonly T[]): { items: T[]; nextCursor: string | null } {
  const rawLimit = ctx.query.get('limit');
  const limit = rawLimit === null ? DEFAULT_LIMIT : Number(rawLimit);
  if (!Number.isInteger(limit) || limit < 1 || limit > MAX_LIMIT) throw new HttpError(400, `limit is 1 to ${MAX_LIMIT}.`, 'invalid_limit');
  const after = ctx.query.get('after');
  let start = 0;
  if (after !== null) {
    const index = all.findIndex((item) => item.id === after);
    if (index === -1) throw new HttpError(400, 'That cursor is not valid.', 'invalid_cursor');
    start = index + 1;
  }
  const items = all.slice(start, start + limit);
  const last = items.at(-1);
  return { items, nextCursor: start + limit < all.length && last ? last.id : null };
}
