import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';

// Readers for the JSON bodies of member calls: a field of the wrong type is the caller's
// fault (400), never an internal error.

export type Fields = Record<string, unknown>;

export function jsonBody(ctx: RequestContext): Fields {
  const { body } = ctx;
  if (body === null) return {};
  if (typeof body !== 'object' || Array.isArray(body)) throw new HttpError(400, 'Send a JSON object.', 'invalid_body');
  return body as Fields;
}

export function textField(body: Fields, field: string): string | undefined {
  const value = body[field];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'string') throw new HttpError(400, `${field} must be a text.`, 'invalid_field');
  return value;
}

export function requiredText(body: Fields, field: string): string {
  const value = textField(body, field);
  if (value === undefined || value.trim() === '') throw new HttpError(400, `${field} is required.`, 'missing_field');
  return value;
}

export function booleanField(body: Fields, field: string): boolean | undefined {
  const value = body[field];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'boolean') throw new HttpError(400, `${field} must be true or false.`, 'invalid_field');
  return value;
}

export function numberField(body: Fields, field: string): number | undefined {
  const value = body[field];
  if (value === undefined || value === null) return undefined;
  if (typeof value !== 'number' || !Number.isFinite(value)) throw new HttpError(400, `${field} must be a number.`, 'invalid_field');
  return value;
}

/** A UTC timestamp as the backend writes it: no zone designator. */
export function utcNow(now = Date.now()): string {
  return new Date(now).toISOString().slice(0, 19);
}
