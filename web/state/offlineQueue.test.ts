import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError.ts';
import { classifySendFailure, type SendFailure } from './offlineQueue.ts';

const client = (status: number, code?: string) => new ApiError('client', `refused ${status}`, { status, ...(code ? { code } : {}) });

describe('reading a failed send of a queue', () => {
  it.each<[string, unknown, SendFailure]>([
    ['no connection', new ApiError('network', 'down'), 'offline'],
    ['a time-out', new ApiError('timeout', 'slow'), 'offline'],
    ['a 503', new ApiError('server', 'down', { status: 503 }), 'later'],
    ['a 401', client(401, 'session_ended'), 'later'],
    ['a 408', client(408), 'later'],
    ['a 429', client(429), 'later'],
    ['a 403 for a suspended account', client(403, 'account_suspended'), 'later'],
    ['a 401 for an account that is gone', client(401, 'account_not_found'), 'later'],
    ['an answer that is not JSON', new ApiError('parse', 'nonsense'), 'unanswered'],
    ['something that is no ApiError', new TypeError('broken'), 'later'],
    ['a 400', client(400, 'invalid_batch'), 'refused'],
    ['a 403 of the entry itself', client(403, 'beacon_not_yours'), 'refused'],
    ['a 404', client(404), 'refused'],
    ['a 410', client(410, 'beacon_expired'), 'refused'],
    ['a 422', client(422), 'refused'],
  ])('takes %s as %s', (_case, error, expected) => {
    expect(classifySendFailure(error)).toBe(expected);
  });
});
