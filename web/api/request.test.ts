import { beforeEach, describe, expect, it, vi } from 'vitest';
import { clearStanding, getAccountStanding, noteRefusal } from '../state/standing.ts';
import { ApiError, apiPath, errorText, request, shortErrorText, storeErrorText } from './request.ts';
import { apiFailure } from '../test/apiFailure.ts';
import { loadTable } from '../i18n/tables.ts';
import { translateIn } from '../i18n/translate.ts';
import { serveBigAnswer } from '../test/bigAnswer.ts';
import { loggedBearer, startTestBackend, useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const BAN = { id: 'ban-1', reason: 'Harassment', bannedUtc: '2025-01-01T00:00:00', permanent: true };

const backend = useTestBackend(target);

beforeEach(() => {
  clearStanding();
});

describe('request answers', () => {
  it.each([
    ['an empty body as nothing', {}, undefined],
    ['the JSON literal null as null', { body: null }, null],
    ['a JSON object as that object', { body: { a: [1, 'two'] } }, { a: [1, 'two'] }],
  ])('resolves %s', async (_label, reply, expected) => {
    await backend.canned({ method: 'GET', path: '/api/mobile/thing', status: 200, ...reply });
    expect(await request('/api/mobile/thing')).toStrictEqual(expected);
  });

  it('fails a non-JSON 2xx as parse, after telling the standing of the acceptance', async () => {
    noteRefusal(403, 'account_suspended', { ban: BAN });
    expect(getAccountStanding()?.kind).toBe('suspended');
    await backend.canned({ method: 'GET', path: '/api/mobile/thing', status: 200, body: 'not json' });
    const error = await apiFailure(request('/api/mobile/thing', { token: 'any' }));
    expect(error).toMatchObject({ kind: 'parse', message: 'Could not parse response from /api/mobile/thing' });
    expect(error.status).toBeUndefined();
    expect(getAccountStanding()).toBeNull();
  });

  it('fails an HTML 404 as client without server message or code', async () => {
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/page',
      status: 404,
      body: '<html><body>Not here</body></html>',
      headers: { 'Content-Type': 'text/html' },
    });
    const error = await apiFailure(request('/api/mobile/page?x=1'));
    expect(error).toMatchObject({ kind: 'client', status: 404, message: 'Vantory responded 404 for GET /api/mobile/page?x=1' });
    expect([error.serverMessage, error.code, error.details]).toEqual([undefined, undefined, undefined]);
    expect(errorText(error)).toBe('Something went wrong. Please try again.');
  });

  it('turns a 503 into text with and without the server body', async () => {
    await backend.canned({
      method: 'POST',
      path: '/api/mobile/busy',
      status: 503,
      body: { error: 'Down for maintenance', code: 'maintenance' },
      times: 1,
    });
    await backend.canned({ method: 'POST', path: '/api/mobile/busy', status: 503 });
    const withBody = await apiFailure(request('/api/mobile/busy', { method: 'POST', body: {} }));
    expect(withBody).toMatchObject({ kind: 'server', status: 503, serverMessage: 'Down for maintenance', code: 'maintenance' });
    expect(withBody.translationKey).toBe('errors.server');
    expect(errorText(withBody)).toBe('Down for maintenance (maintenance)');
    expect(shortErrorText(withBody)).toBe('Down for maintenance');
    expect(storeErrorText(withBody)).toBe('Down for maintenance');

    const bare = await apiFailure(request('/api/mobile/busy', { method: 'POST', body: {} }));
    expect(errorText(bare)).toBe('Something went wrong on our side. Please try again in a moment.');
    expect(storeErrorText(bare)).toBe('errors.server');
  });

  it('takes error and code only when they are texts, keeping the body as details', async () => {
    const body = { error: { nested: true }, code: 42, ban: BAN };
    await backend.canned({ method: 'GET', path: '/api/mobile/odd', status: 400, body });
    const error = await apiFailure(request('/api/mobile/odd'));
    expect(error.serverMessage).toBeUndefined();
    expect(error.code).toBeUndefined();
    expect(error.details).toEqual(body);
    expect(errorText(error)).toBe('Something went wrong. Please try again.');
  });
});

describe('request answers too large to take', () => {
  const MB = 1024 * 1024;
  it.each([
    ['a declared length', true],
    ['no declared length', false],
  ])('refuses a 2xx body over the limit with %s as parse, without reading it to its end', async (_label, declareLength) => {
    const server = await serveBigAnswer(target, 200, 40 * MB, declareLength);
    const error = await apiFailure(request('/api/mobile/notifications?limit=50', { token: 'any' }));
    expect(error).toMatchObject({ kind: 'parse', message: 'The answer from /api/mobile/notifications?limit=50 is larger than 4 MB' });
    expect(errorText(error)).toBe('The answer from our side was too large to read.');
    await loadTable('de');
    expect(errorText(error, (key) => translateIn('de', key))).toBe('Die Antwort von unserer Seite war zu groß, um sie zu lesen.');
    await server.done();
    expect(server.written()).toBeLessThan(20 * MB);
  });

  it('takes a body just under the limit, and keeps the status of an error whose body is too large', async () => {
    const near = await serveBigAnswer(target, 200, 4 * MB, false);
    expect(((await request<string>('/api/mobile/big')) ?? '').length).toBe(4 * MB - 2);
    await near.done();

    const refused = await serveBigAnswer(target, 503, 40 * MB, false);
    const error = await apiFailure(request('/api/mobile/big'));
    expect(error).toMatchObject({ kind: 'server', status: 503, serverMessage: undefined });
    await refused.done();
  });
});

describe('request and the account standing', () => {
  const gone = { method: 'GET', path: '/api/mobile/status', status: 401, body: { error: 'Gone', code: 'account_not_found' } };

  it('leaves the standing alone for an anonymous 401 account_not_found', async () => {
    await backend.canned(gone);
    const error = await apiFailure(request('/api/mobile/status'));
    expect(error).toMatchObject({ kind: 'client', status: 401, code: 'account_not_found' });
    expect(getAccountStanding()).toBeNull();
  });

  it('marks the account gone for the same answer to a call with a token, with the support address', async () => {
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'gone', supportEmail: 'help@example.test' });
    await apiFailure(request(apiPath`/api/mobile/echo/${'x'}`, { token: player.token }));
    expect(getAccountStanding()).toEqual({ kind: 'gone', supportEmail: 'help@example.test' });
  });

  it('marks the account suspended from a real refusal and clears it on the next accepted call', async () => {
    const player = await backend.createPlayer();
    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'suspended', ban: BAN });
    const refused = await apiFailure(request(apiPath`/api/mobile/echo/${'x'}`, { token: player.token }));
    expect(refused).toMatchObject({ status: 403, code: 'account_suspended' });
    expect(getAccountStanding()).toMatchObject({ kind: 'suspended', ban: BAN });

    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'good' });
    expect(await request(apiPath`/api/mobile/echo/${'x'}`, { token: player.token })).toMatchObject({
      playerId: player.playerId,
    });
    expect(getAccountStanding()).toBeNull();
  });
});

describe('request headers and paths', () => {
  it.each(['GET', 'DELETE', 'POST'] as const)('sends both JSON headers on %s', async (method) => {
    const answer = await request(apiPath`/api/mobile/echo/${'h'}`, { method });
    expect(answer).toMatchObject({ method, contentType: 'application/json', accept: 'application/json' });
  });

  it('sends the bearer token only when one is given, and a null body as JSON', async () => {
    const player = await backend.createPlayer();
    await request(apiPath`/api/mobile/echo/${'a'}`, { token: player.token, method: 'PUT', body: null });
    await request(apiPath`/api/mobile/echo/${'b'}`, { token: '' });
    const [withToken, anonymous] = await backend.requests();
    expect(withToken?.headers.authorization).toBe(loggedBearer(player.token));
    expect(withToken?.headers['content-length']).toBe('4');
    expect(anonymous?.headers.authorization).toBeUndefined();
  });

  it.each(['a/b', 'what?x=1', 'frag#ment', '..x', 'ünïcødé ✓', '100%', '%2F'])(
    'keeps %j as one path segment',
    async (value) => {
      expect(await request(apiPath`/api/mobile/echo/${value}`)).toMatchObject({ value });
    },
  );

  it.each(['..', '.', '', '%2e%2E', '\uD800'])('refuses to build a path from %j and sends nothing', async (value) => {
    const error = await apiFailure((async () => request(apiPath`/api/mobile/echo/${value}`))());
    expect(error).toMatchObject({ kind: 'client', code: 'invalid_path_segment' });
    expect(await backend.requests()).toEqual([]);
  });

  it.each(['/api/mobile/echo/../health', 'api/mobile/health', '//evil.example/x', '/api\\mobile/health', '/api//health'])(
    'refuses the hand-built path %j',
    async (path) => {
      const error = await apiFailure(request(path, { token: 'secret' }));
      expect(error).toMatchObject({ kind: 'client', code: 'invalid_path' });
      expect(await backend.requests()).toEqual([]);
    },
  );
});

describe('request time-outs and broken exchanges', () => {
  it('fails as timeout when the caller aborts', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/slow', status: 200, body: {}, delay: 5_000 });
    const controller = new AbortController();
    const pending = request('/api/mobile/slow?q=a', { signal: controller.signal });
    setTimeout(() => controller.abort(), 20);
    const error = await apiFailure(pending);
    expect(error).toMatchObject({ kind: 'timeout', message: 'Request to /api/mobile/slow?q=a timed out' });
    expect(error.translationKey).toBe('errors.network');
  });

  it('fails at once for a signal that was aborted before the call', async () => {
    const controller = new AbortController();
    controller.abort();
    expect((await apiFailure(request('/api/mobile/health', { signal: controller.signal }))).kind).toBe('timeout');
  });

  it('fails as timeout when the answer takes longer than the time-out', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/slow', status: 200, body: {}, delay: 5_000 });
    const error = await apiFailure(request('/api/mobile/slow', { timeoutMs: 50 }));
    expect(error.kind).toBe('timeout');
  });

  it('fails as network when nothing listens', async () => {
    const closed = await startTestBackend();
    await closed.close();
    target.origin = closed.origin;
    const error = await apiFailure(request('/api/mobile/health'));
    expect(error).toMatchObject({ kind: 'network', message: 'Could not reach Vantory at /api/mobile/health' });
    expect(errorText(error)).toBe('We could not reach Orvantance Pellit. Check your connection and try again.');
  });
});
