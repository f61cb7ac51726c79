// Test support only: one backend per test file on a free port, reset before every test.
import { afterAll, afterEach, beforeAll, beforeEach, expect } from 'vitest';
import { createBackend, type Backend } from './server.ts';
import { decodeState, encodeState } from './stateCodec.ts';
import { stateMisfit } from './stateFile.ts';

/** An answer of the member API: its status and its JSON body (`{}` when it has none). */
export interface MemberAnswer {
  status: number;
  body: Record<string, any>;
}

export interface HarnessMember {
  playerId: string;
  token: string;
  nickname: string;
  /** A call to `/api/mobile/<path>` as this member. */
  call(method: string, path: string, body?: unknown): Promise<MemberAnswer>;
}

export interface BackendHarness {
  backend(): Backend;
  /** Origin of the running backend. */
  base(): string;
  /** A control call whose answer the test judges itself. */
  rawControl(method: string, path: string, body?: unknown): Promise<Response>;
  /** A control call that must succeed. */
  control(method: string, path: string, body?: unknown): Promise<Response>;
  /** A control call that must succeed, and its JSON answer. */
  controlJson<T>(method: string, path: string, body?: unknown): Promise<T>;
  /** A call of the member API (`path` from the origin on) with the bearer token, if there is one. */
  call(method: string, path: string, token: string | null, body?: unknown): Promise<MemberAnswer>;
  /** A new player of the backend, with calls made as them. */
  member(nickname: string): Promise<HarnessMember>;
  /** Connects two members, each shown to the other as the identity given (`id-<nickname>` unless named); the connection's id. */
  connect(a: HarnessMember, b: HarnessMember, identityIds?: [string, string]): Promise<string>;
}

export function useBackendHarness(): BackendHarness {
  let backend: Backend | undefined;
  let base = '';

  beforeAll(async () => {
    backend = createBackend();
    base = `http://127.0.0.1:${await backend.listen(0)}`;
  });
  afterAll(() => backend?.close());

  const rawControl = (method: string, path: string, body?: unknown): Promise<Response> => {
    const init: RequestInit = { method };
    if (body !== undefined) {
      init.headers = { 'Content-Type': 'application/json' };
      init.body = JSON.stringify(body);
    }
    return fetch(`${base}/__control${path}`, init);
  };
  const control = async (method: string, path: string, body?: unknown): Promise<Response> => {
    const res = await rawControl(method, path, body);
    if (!res.ok) throw new Error(`control ${method} ${path}: ${res.status} ${await res.text()}`);
    return res;
  };

  beforeEach(() => control('POST', '/reset'));
  // Whatever a test left in the backend, a local run would keep in its state file and read
  // back as it was, without taking it for a file of another version.
  afterEach(() => {
    const values = backend!.store.values();
    const read = decodeState(JSON.parse(JSON.stringify(encodeState(values)))) as Record<string, unknown>;
    expect(read).toEqual(values);
    expect(stateMisfit(backend!.store, read)).toBeNull();
  });

  const controlJson = async <T,>(method: string, path: string, body?: unknown): Promise<T> =>
    (await (await control(method, path, body)).json()) as T;

  const call = async (method: string, path: string, token: string | null, body?: unknown): Promise<MemberAnswer> => {
    const res = await fetch(`${base}${path}`, {
      method,
      headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
    const text = await res.text();
    return { status: res.status, body: text === '' ? {} : (JSON.parse(text) as Record<string, any>) };
  };

  const member = async (nickname: string): Promise<HarnessMember> => {
    const player = await controlJson<{ playerId: string; token: string }>('POST', '/players', { nickname });
    return {
      ...player,
      nickname,
      call: (method, path, body) => call(method, `/api/mobile/${path}`, player.token, body),
    };
  };

  const connect = async (a: HarnessMember, b: HarnessMember, identityIds = [`id-${a.nickname}`, `id-${b.nickname}`]): Promise<string> => {
    const made = await controlJson<{ id: string }>('POST', '/connections', {
      playerId: a.playerId,
      otherPlayerId: b.playerId,
      identity: { id: identityIds[0], nickname: a.nickname },
      otherIdentity: { id: identityIds[1], nickname: b.nickname },
    });
    return made.id;
  };

  return {
    backend: () => {
      if (!backend) throw new Error('the backend runs only inside tests');
      return backend;
    },
    base: () => base,
    rawControl,
    control,
    controlJson,
    call,
    member,
    connect,
  };
}
