import { ApiError } from './apiError.ts';

// A dot segment, also percent-encoded: URL parsers resolve all of these before sending.
const DOT_SEGMENT = /^(?:\.|%2e){1,2}$/i;

function refusedSegment(): ApiError {
  return new ApiError('client', 'Refused to build a request path from an empty or dot segment', {
    code: 'invalid_path_segment',
  });
}

// Percent-encodes one value for a single path segment. Empty and dot segments have no safe
// encoding and throw an ApiError of kind `client`.
function pathSegment(value: string | number): string {
  const text = String(value);
  if (text === '' || DOT_SEGMENT.test(text)) throw refusedSegment();
  try {
    return encodeURIComponent(text);
  } catch {
    // A lone surrogate has no UTF-8 form.
    throw refusedSegment();
  }
}

/**
 * The one way to put ids into an address, the backend's or the app's own: every interpolated
 * value becomes one encoded segment, apiPath`/api/mobile/circles/${id}/members`. Ids arrive
 * from page addresses, notifications and answers; spliced in raw, one holding `/`, `?`, `#`
 * or `..` would carry the member's token to another endpoint or open another screen. A value
 * that is empty or a dot segment throws an ApiError of kind `client` (code
 * `invalid_path_segment`); use it inside async functions so that a refusal becomes a rejection.
 */
export function apiPath(strings: TemplateStringsArray, ...values: Array<string | number>): string {
  return strings.reduce((path, part, i) => path + part + (i < values.length ? pathSegment(values[i] as string | number) : ''), '');
}

/**
 * Whether a request path stays on the endpoint it names: it starts with one `/`, and its
 * path part holds no empty or dot segment and no backslash (which URL parsers read as `/`).
 */
export function isSafeRequestPath(path: string): boolean {
  if (!path.startsWith('/') || path.startsWith('//')) return false;
  const end = path.search(/[?#]/);
  const pathPart = end === -1 ? path : path.slice(0, end);
  if (pathPart.includes('\\')) return false;
  const segments = pathPart.slice(1).split('/');
  return segments.every((segment, i) => !DOT_SEGMENT.test(segment) && (segment !== '' || i === segments.length - 1));
}
