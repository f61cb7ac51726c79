import { beforeEach, describe, expect, it } from 'vitest';
import { loggedBearer } from './requestLog.ts';
import { useBackendHarness } from './testHarness.ts';

const harness = useBackendHarness();
const { control } = harness;
let base = '';
beforeEach(() => {
  base = harness.base();
});

describe('CORS', () => {
  it.each(['app://localhost', 'http://127.0.0.1', 'http://127.0.0.1:5173', 'http://localhost', 'http://localhost:8081'])(
    'answers a preflight from %s',
    async (origin) => {
      const res = await fetch(`${base}/api/mobile/anything`, {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'authorization' },
      });
      expect(res.status).toBe(204);
      expect(res.headers.get('access-control-allow-origin')).toBe(origin);
      expect(res.headers.get('access-control-allow-methods')).toBe('GET, POST, PUT, PATCH, DELETE, OPTIONS');
      expect(res.headers.get('access-control-allow-headers')).toMatch(/Content-Type, Authorization, Accept/);
      expect(res.headers.get('access-control-max-age')).toBe('600');
      expect(res.headers.get('vary')).toBe('Origin');
    },
  );

  it.each([
    'https://example.com',
    'http://127.0.0.1.example.com',
    'https://127.0.0.1',
    'http://localhost:99999',
    'http://localhost:8081/',
    'app://localhost.example.com',
    'null',
  ])('refuses %s with no CORS headers', async (origin) => {
    const preflight = await fetch(`${base}/api/mobile/health`, {
      method: 'OPTIONS',
      headers: { Origin: origin, 'Access-Control-Request-Method': 'GET' },
    });
    expect(preflight.headers.get('access-control-allow-origin')).toBeNull();
    expect(preflight.headers.get('access-control-allow-methods')).toBeNull();
    const get = await fetch(`${base}/api/mobile/health`, { headers: { Origin: origin } });
    expect(get.headers.get('access-control-allow-origin')).toBeNull();
  });

  it('names the allowed origin on ordinary answers and on errors', async () => {
    for (const path of ['/api/mobile/health', '/api/mobile/missing']) {
      const res = await fetch(`${base}${path}`, { headers: { Origin: 'app://localhost' } });
      expect(res.headers.get('access-control-allow-origin')).toBe('app://localhost');
    }
  });
});

describe('errors', () => {
  it.each([
    ['GET', '/api/mobile/nothing-here', 404, { error: 'Not found', code: 'not_found' }],
    ['GET', '/', 404, { error: 'Not found', code: 'not_found' }],
    ['POST', '/api/mobile/health', 405, { error: 'Method not allowed', code: 'method_not_allowed' }],
  ])('%s %s answers %i with {error, code}', async (method, path, status, body) => {
    const res = await fetch(`${base}${path}`, { method });
    expect(res.status).toBe(status);
    expect(res.headers.get('content-type')).toMatch(/^application\/json/);
    expect(await res.json()).toEqual(body);
  });

  it('refuses a JSON request whose body does not parse, but not an empty one', async () => {
    const res = await fetch(`${base}/api/mobile/health`, {
      method: 'GET',
      headers: { 'Content-Type': 'application/json' },
    });
    expect(res.status).toBe(200);
    const bad = await fetch(`${base}/api/mobile/health`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: '{"nope"',
    });
    expect(bad.status).toBe(400);
    expect(await bad.json()).toEqual({ error: 'Invalid JSON body', code: 'invalid_json' });
  });
});

describe('canned answers', () => {
  it('answers with the canned status, JSON body and headers', async () => {
    await control('POST', '/canned', {
      method: 'post',
      path: '/api/mobile/login',
      status: 503,
      body: { error: 'Down for maintenance', code: 'maintenance' },
      headers: { 'Retry-After': '30' },
    });
    const res = await fetch(`${base}/api/mobile/login?x=1`, { method: 'POST', headers: { Origin: 'app://localhost' } });
    expect(res.status).toBe(503);
    expect(res.headers.get('retry-after')).toBe('30');
    expect(res.headers.get('access-control-allow-origin')).toBe('app://localhost');
    expect(await res.json()).toEqual({ error: 'Down for maintenance', code: 'maintenance' });
  });

  it.each([
    ['raw HTML', { body: '<html>gateway</html>', headers: { 'Content-Type': 'text/html' } }, 'text/html', '<html>gateway</html>'],
    ['JSON literal null', { body: null }, 'application/json; charset=utf-8', 'null'],
    ['no body', {}, null, ''],
  ])('sends %s as it stands', async (_label, extra, contentType, text) => {
    await control('POST', '/canned', { method: 'GET', path: '/api/mobile/status', status: 200, ...extra });
    const res = await fetch(`${base}/api/mobile/status`);
    expect(res.headers.get('content-type')).toBe(contentType);
    expect(await res.text()).toBe(text);
  });

  it('waits for the delay before answering', async () => {
    await control('POST', '/canned', { method: 'GET', path: '/api/mobile/slow', status: 200, body: { ok: 1 }, delay: 300 });
    const started = performance.now();
    const res = await fetch(`${base}/api/mobile/slow`);
    expect(await res.json()).toEqual({ ok: 1 });
    expect(performance.now() - started).toBeGreaterThanOrEqual(290);
  });

  it('lets the backend answer for itself late: handled after the delay, or handled at once and answered after it', async () => {
    const path = '/api/mobile/health';
    const ask = async () => {
      const started = performance.now();
      const res = await fetch(`${base}${path}`);
      return { status: res.status, ms: performance.now() - started };
    };
    for (const handle of ['afterDelay', 'beforeDelay']) {
      await control('POST', '/canned', { method: 'GET', path, status: 503, delay: 300, handle, times: 1 });
      const late = await ask();
      expect(late.status, handle).toBe(200);
      expect(late.ms, handle).toBeGreaterThanOrEqual(290);
    }
    await expect(control('POST', '/canned', { method: 'GET', path, handle: 'never' })).rejects.toThrow(/handle must be/);
  });

  it('drops the connection without an answer, then answers again once the drop is used up', async () => {
    await control('POST', '/canned', { method: 'GET', path: '/api/mobile/health', drop: true, times: 1 });
    await expect(fetch(`${base}/api/mobile/health`)).rejects.toThrow(TypeError);
    expect((await fetch(`${base}/api/mobile/health`)).status).toBe(200);
  });

  it('uses answers with times first, then the lasting one, and forgets them on DELETE', async () => {
    const path = '/api/mobile/scripted';
    await control('POST', '/canned', { method: 'POST', path, status: 200, body: { n: 'lasting-old' } });
    await control('POST', '/canned', { method: 'POST', path, status: 200, body: { n: 'lasting' } });
    await control('POST', '/canned', { method: 'POST', path, status: 500, body: { n: 'first' }, times: 1 });
    await control('POST', '/canned', { method: 'POST', path, status: 502, body: { n: 'second' }, times: 1 });
    const seen: unknown[] = [];
    for (let i = 0; i < 4; i += 1) {
      const res = await fetch(`${base}${path}`, { method: 'POST' });
      seen.push([res.status, ((await res.json()) as { n: string }).n]);
    }
    expect(seen).toEqual([[500, 'first'], [502, 'second'], [200, 'lasting'], [200, 'lasting']]);
    await control('DELETE', '/canned');
    expect((await fetch(`${base}${path}`, { method: 'POST' })).status).toBe(404);
  });

  it.each([
    [{ path: '/x' }],
    [{ method: 'GET', path: 'x' }],
    [{ method: 'GET', path: '/x', status: 99 }],
    [{ method: 'GET', path: '/x', delay: -1 }],
    [{ method: 'GET', path: '/x', times: 0 }],
    [{ method: 'GET', path: '/x', drop: 'yes' }],
    [{ method: 'GET', path: '/x', headers: { 'X-Bad': 'a\r\nInjected: 1' } }],
  ])('refuses the malformed canned answer %j', async (canned) => {
    const res = await fetch(`${base}/__control/canned`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(canned),
    });
    expect(res.status).toBe(400);
    expect(((await res.json()) as { code: string }).code).toBe('invalid_canned');
  });
});

describe('request log and reset', () => {
  it('logs method, path, query, headers and body of API calls, not control calls', async () => {
    await fetch(`${base}/api/mobile/connections?limit=50&tag=a&tag=b`, {
      method: 'PATCH',
      headers: { Authorization: 'Bearer tok-1', 'Content-Type': 'application/json' },
      body: JSON.stringify({ nickname: 'Ada' }),
    });
    await fetch(`${base}/api/mobile/raw`, { method: 'POST', body: 'plain text' });
    const log = (await (await control('GET', '/requests')).json()) as Array<Record<string, unknown>>;
    expect(log).toHaveLength(2);
    expect(log[0]).toMatchObject({
      method: 'PATCH',
      path: '/api/mobile/connections',
      query: { limit: '50', tag: ['a', 'b'] },
      headers: { authorization: loggedBearer('tok-1') },
      body: { nickname: 'Ada' },
    });
    expect(log[1]).toMatchObject({ method: 'POST', body: 'plain text' });
    await control('DELETE', '/requests');
    expect(await (await control('GET', '/requests')).json()).toEqual([]);
  });

  it('keeps no usable secret: the bearer token cut short, typed secrets replaced at any depth', async () => {
    const token = 'Zq8xW3-full-bearer-token-value';
    const sent = [
      { email: 'ada@example.test', password: 'pw-secret', twoFactorChannel: 'sms' },
      { code: '424242' },
      { credentials: { newPassword: 'new-secret', hint: 'kept' }, items: [{ code: '1' }] },
    ];
    for (const body of sent) {
      await fetch(`${base}/api/mobile/anything`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
        body: JSON.stringify(body),
      });
    }
    await fetch(`${base}/api/mobile/anything`, { headers: { Authorization: 'Basic YWRhOnB3' } });
    const text = await (await control('GET', '/requests')).text();
    const log = JSON.parse(text) as Array<{ headers: Record<string, string>; body: unknown }>;
    expect(log.map((entry) => entry.headers.authorization)).toEqual([
      'Bearer Zq8xW3…',
      'Bearer Zq8xW3…',
      'Bearer Zq8xW3…',
      '[redacted]',
    ]);
    expect(log.map((entry) => entry.body)).toEqual([
      { email: 'ada@example.test', password: '[redacted]', twoFactorChannel: 'sms' },
      { code: '[redacted]' },
      { credentials: { newPassword: '[redacted]', hint: 'kept' }, items: [{ code: '[redacted]' }] },
      null,
    ]);
    for (const secret of [token, 'pw-secret', '424242', 'new-secret', 'YWRhOnB3']) expect(text).not.toContain(secret);
    expect(loggedBearer(token)).toBe('Bearer Zq8xW3…');
  });

  it('reset restores state slices and drops canned answers and the log', async () => {
    const counter = harness.backend().store.slice('test-counter', () => ({ n: 0 }));
    counter().n = 5;
    await control('POST', '/canned', { method: 'GET', path: '/api/mobile/health', status: 418 });
    await fetch(`${base}/api/mobile/health`);
    await control('POST', '/reset');
    expect(counter().n).toBe(0);
    expect((await fetch(`${base}/api/mobile/health`)).status).toBe(200);
    const log = (await (await control('GET', '/requests')).json()) as unknown[];
    expect(log).toHaveLength(1);
  });

  it.each(['https://example.com', 'http://127.0.0.1:5173', 'http://localhost', 'app://localhost', 'null'])(
    'refuses control calls that carry the Origin %s, a local page included',
    async (origin) => {
      for (const [method, path] of [
        ['POST', '/__control/players'],
        ['GET', '/__control/requests'],
        ['POST', '/__control/reset'],
      ] as const) {
        const res = await fetch(`${base}${path}`, { method, headers: { Origin: origin } });
        expect(res.status).toBe(403);
        expect(res.headers.get('access-control-allow-origin')).toBeNull();
        expect(await res.json()).toEqual({ error: 'Control is for local test drivers only', code: 'forbidden' });
      }
      const preflight = await fetch(`${base}/__control/players`, {
        method: 'OPTIONS',
        headers: { Origin: origin, 'Access-Control-Request-Method': 'POST', 'Access-Control-Request-Headers': 'content-type' },
      });
      expect(preflight.status).toBe(403);
      expect(preflight.headers.get('access-control-allow-origin')).toBeNull();
      expect(preflight.headers.get('access-control-allow-methods')).toBeNull();
      // The same calls without an Origin, as the test drivers make them, still work.
      expect((await fetch(`${base}/__control/requests`)).status).toBe(200);
    },
  );
});
