import { generateKeyPairSync } from 'node:crypto';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBackend, type Backend } from './server.ts';
import { decodeState, encodeState, StateCodecError } from './stateCodec.ts';
import { keepState, SAVE_DELAY_MS, type KeptState } from './stateFile.ts';

// A disk that takes at most `room` more bytes: a write gets as much of its bytes in as there is
// room for and says how many, and only the next one fails, as the kernel does.
const disk = vi.hoisted(() => ({ room: Infinity }));
vi.mock('node:fs', async (original) => {
  const fs = await original<typeof import('node:fs')>();
  const writeSync = (fd: number, data: NodeJS.ArrayBufferView | string, ...rest: any[]): number => {
    const bytes = typeof data === 'string' ? Buffer.from(data) : Buffer.from(data.buffer, data.byteOffset, data.byteLength);
    const [offset = 0, length = bytes.length - offset] = typeof data === 'string' ? [] : (rest as [number?, number?]);
    if (length > 0 && disk.room <= 0) throw Object.assign(new Error('ENOSPC: no space left on device, write'), { code: 'ENOSPC' });
    const taken = fs.writeSync(fd, bytes, offset, Math.min(length, disk.room));
    disk.room -= taken;
    return taken;
  };
  return { ...fs, writeSync, default: { ...fs, writeSync } };
});

let dir: string;
let file: string;
const running: Backend[] = [];

beforeEach(() => {
  disk.room = Infinity;
  dir = mkdtempSync(join(tmpdir(), 'op-state-'));
  // A folder of its own inside, as a local run has: the state file's folder is made by the backend.
  file = join(dir, 'orvantance-pellit', 'test-backend-8787.json');
});

afterEach(async () => {
  for (const backend of running.splice(0)) await backend.close();
  rmSync(dir, { recursive: true, force: true });
});

/** A backend kept in `file`, as `make run` starts it, and what it said. */
async function start(): Promise<{ base: string; kept: KeptState; said: string[]; backend: Backend }> {
  const backend = createBackend();
  const said: string[] = [];
  const kept = keepState(backend.store, file, (line) => said.push(line));
  backend.onAnswer(kept.changed);
  const base = `http://127.0.0.1:${await backend.listen(0)}`;
  running.push(backend);
  return { base, kept, said, backend };
}

async function stop(backend: Backend, kept: KeptState): Promise<void> {
  running.splice(running.indexOf(backend), 1);
  await backend.close();
  kept.flush();
}

async function call(base: string, method: string, path: string, token: string | null, body?: unknown): Promise<{ status: number; body: any }> {
  const res = await fetch(`${base}/api/mobile/${path}`, {
    method,
    headers: { ...(token ? { Authorization: `Bearer ${token}` } : {}), ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  const text = await res.text();
  return { status: res.status, body: text === '' ? {} : JSON.parse(text) };
}

interface Member {
  token: string;
  playerId: string;
  identityId: string;
}

async function register(base: string, nickname: string): Promise<Member> {
  const made = (await call(base, 'POST', 'register', null, { nickname, deviceId: `device-${nickname}` })).body;
  const identities = (await call(base, 'GET', 'identities', made.token)).body as Array<{ id: string }>;
  return { token: made.token, playerId: made.uniquePlayerId, identityId: identities[0]!.id };
}

/** What a member sees of themselves and their people: the same after a restart as before it. */
async function seenBy(base: string, member: Member) {
  const [status, connections, circles] = await Promise.all([
    call(base, 'GET', 'status', member.token),
    call(base, 'GET', 'connections', member.token),
    call(base, 'GET', 'circles', member.token),
  ]);
  return { status, connections, circles };
}

describe('a backend kept in a file', () => {
  it('starts the next run with the same members still signed in, their connections, circles and records', async () => {
    const first = await start();
    const ann = await register(first.base, 'Ann Arbor');
    const bo = await register(first.base, 'Bo Bolton');
    const circle = (await call(first.base, 'POST', 'circles', ann.token, { name: 'Rowers', type: 'FriendGroup', visibility: 'Public', identityId: ann.identityId })).body;
    await call(first.base, 'POST', `circles/${circle.id}/join`, bo.token, { identityId: bo.identityId });
    const asked = (await call(first.base, 'POST', 'connections/request', ann.token, { targetPlayerId: bo.playerId, identityId: ann.identityId })).body;
    await call(first.base, 'POST', `connections/${asked.id}/accept`, bo.token, { identityId: bo.identityId });
    await call(first.base, 'POST', 'encounters', bo.token, { connectionId: asked.id, type: 'RealWorld' });
    const before = await seenBy(first.base, ann);
    expect(before.connections.body.items).toHaveLength(1);
    expect(before.circles.body.items).toHaveLength(1);
    await stop(first.backend, first.kept);

    // Only its owner reads it: it holds the members' tokens and password hashes.
    expect(statSync(file).mode & 0o777).toBe(0o600);
    expect(statSync(join(dir, 'orvantance-pellit')).mode & 0o777).toBe(0o700);

    const second = await start();
    expect(second.said).toEqual([]);
    expect(await seenBy(second.base, ann)).toEqual(before);
    // The records go on from where they were: the meeting Bo asked for waits for Ann.
    const meetings = (await call(second.base, 'GET', `connections/${asked.id}/encounters`, ann.token)).body.items;
    expect(meetings).toHaveLength(1);
    expect((await call(second.base, 'POST', `encounters/${meetings[0].id}/confirm`, ann.token)).body).toMatchObject({ status: 'Confirmed' });
    // A renewal of the token kept on the device works as before the restart.
    expect((await fetch(`${second.base}/api/auth`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${ann.token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ uniquePlayerId: ann.playerId }),
    })).status).toBe(200);
  });

  it('is written shortly after a change, without a clean stop, and not again while nothing changed', async () => {
    const first = await start();
    const ann = await register(first.base, 'Ann Arbor');
    await expect.poll(() => readdirSync(join(dir, 'orvantance-pellit')), { timeout: SAVE_DELAY_MS * 8 }).toEqual(['test-backend-8787.json']);
    const written = statSync(file).mtimeMs;
    // Reads change nothing: the file stays as it was.
    await call(first.base, 'GET', 'status', ann.token);
    await new Promise((resolve) => setTimeout(resolve, SAVE_DELAY_MS * 2));
    expect(statSync(file).mtimeMs).toBe(written);

    // A run that ended without a word (the file as it is now) still has the member.
    const second = await start();
    expect((await call(second.base, 'GET', 'status', ann.token)).status).toBe(200);
  });

  it('keeps none of the slowdowns, failures and fixed answers a test driver sets up', async () => {
    const first = await start();
    const ann = await register(first.base, 'Ann Arbor');
    first.kept.flush();
    const before = readFileSync(file, 'utf8');
    const setUps: Array<[string, string, unknown]> = [
      ['PUT', '/places/delay', { ms: 5000 }],
      ['POST', '/orvantance/delays', { call: 'load', ms: 5000 }],
      ['PUT', '/talk/configured', { configured: false }],
      ['POST', '/barcodes/redeem-limit', { limit: 0 }],
      ['PUT', `/players/${ann.playerId}/notification-counts`, { unread: 9, unreadRealLife: 9 }],
      ['POST', '/canned', { method: 'GET', path: '/api/mobile/status', status: 500 }],
    ];
    for (const [method, path, body] of setUps) {
      const res = await fetch(`${first.base}/__control${path}`, { method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
      expect(res.status, path).toBe(200);
    }
    first.kept.flush();
    expect(readFileSync(file, 'utf8')).toBe(before);
  });

  it.each([
    ['text that is no JSON', '{"version":1,"slices":{"auth":', /cannot be read \(.*JSON.*\)/],
    ['another version', '{"version":99,"slices":{}}', /cannot be read \(it is not of version 1\)/],
    ['slices of another shape', '{"version":1,"slices":{"auth":{"players":{"$map":[]}}}}', /another version of the backend \(auth holds players where expired,players,tokens was expected\)/],
    ['a reference to nothing', '{"version":1,"slices":{"auth":{"$ref":7}}}', /refers to nothing/],
    // Every call reaches the players: a list there would fail them all.
    [
      'a slice whose field is of another kind',
      '{"version":1,"slices":{"auth":{"players":[],"tokens":{"$map":[]},"expired":{"$map":[]}}}}',
      /another version of the backend \(auth\.players is a list where a map was expected\)/,
    ],
  ])('sets a file of %s aside, says where, and starts empty', async (_what, text, reason) => {
    mkdirSync(join(dir, 'orvantance-pellit'));
    writeFileSync(file, text);
    const { base, said } = await start();
    expect(said).toHaveLength(1);
    expect(said[0]).toMatch(reason);
    const aside = /set aside as (\S+) and this run starts empty$/.exec(said[0]!)?.[1];
    expect(aside).toMatch(/test-backend-8787\.json\.broken-\d{4}-\d\d-\d\dT[\d-]+Z$/);
    expect(readFileSync(aside!, 'utf8')).toBe(text);
    expect((await call(base, 'GET', 'status', 'some-token')).status).toBe(401);
  });

  it('sets aside a state file that is no file, and starts empty', async () => {
    mkdirSync(file, { recursive: true });
    writeFileSync(join(file, 'inside'), 'kept');
    const { base, said } = await start();
    expect(said).toEqual([expect.stringMatching(/cannot be read \(EISDIR: .*\); it was set aside as \S+\.broken-[\dTZ-]+ and this run starts empty$/)]);
    const aside = /set aside as (\S+) and/.exec(said[0]!)![1]!;
    expect(readFileSync(join(aside, 'inside'), 'utf8')).toBe('kept');
    expect((await call(base, 'POST', 'register', null, { nickname: 'Ann Arbor', deviceId: 'device-1' })).status).toBe(200);
  });

  it('serves without keeping anything when its folder cannot be made, and says so once', async () => {
    // A file where the folder should be: the folder cannot be made, nor a file written in it.
    writeFileSync(join(dir, 'orvantance-pellit'), 'not a folder');
    const { base, said, kept } = await start();
    await register(base, 'Ann Arbor');
    kept.flush();
    await register(base, 'Bo Bolton');
    kept.flush();
    expect(said).toEqual([expect.stringMatching(/^test backend: could not keep the state in .*test-backend-8787\.json: /)]);
    expect(readFileSync(join(dir, 'orvantance-pellit'), 'utf8')).toBe('not a folder');
  });

  it('never puts in place a file the disk took only part of', async () => {
    const first = await start();
    const ann = await register(first.base, 'Ann Arbor');
    first.kept.flush();
    const whole = readFileSync(file, 'utf8');
    disk.room = 200;
    await register(first.base, 'Bo Bolton');
    first.kept.flush();
    expect(first.said).toEqual([expect.stringMatching(/could not keep the state in \S+: ENOSPC/)]);
    expect(readFileSync(file, 'utf8')).toBe(whole);
    expect(readdirSync(join(dir, 'orvantance-pellit'))).toEqual(['test-backend-8787.json']);

    disk.room = Infinity;
    await register(first.base, 'Cy Cyrus');
    first.kept.flush();
    await stop(first.backend, first.kept);
    const second = await start();
    expect(second.said).toEqual([]);
    expect((await call(second.base, 'GET', 'status', ann.token)).status).toBe(200);
  });

  it('leaves the last whole file in place when a write fails, says so once, and writes at the next change', async () => {
    const first = await start();
    const ann = await register(first.base, 'Ann Arbor');
    first.kept.flush();
    const whole = readFileSync(file, 'utf8');
    // The write goes to a file beside the state file first; here it cannot be made.
    mkdirSync(`${file}.${process.pid}.tmp`);
    await register(first.base, 'Bo Bolton');
    first.kept.flush();
    first.kept.flush();
    expect(first.said).toEqual([expect.stringMatching(/^test backend: could not keep the state in .*test-backend-8787\.json: /)]);
    expect(readFileSync(file, 'utf8')).toBe(whole);

    rmSync(`${file}.${process.pid}.tmp`, { recursive: true });
    await call(first.base, 'PATCH', `identities/${ann.identityId}`, ann.token, { nickname: 'Annie' });
    first.kept.flush();
    expect(readFileSync(file, 'utf8')).not.toBe(whole);
    expect(readdirSync(join(dir, 'orvantance-pellit'))).toEqual(['test-backend-8787.json']);
  });
});

describe('the state file codec', () => {
  it('reads back what it wrote, shared records still shared and tag-like fields still fields', () => {
    const player = { playerId: 'p1', standing: { kind: 'good' } };
    const key = generateKeyPairSync('ec', { namedCurve: 'P-256' }).privateKey;
    const cyclic: Record<string, unknown> = { name: 'loop' };
    cyclic.self = cyclic;
    const state = {
      auth: { players: new Map([['p1', player]]), seen: new Set(['a', 'b']) },
      // The same record reached from another slice.
      circles: { owners: [player], key, odd: [Number.NaN, -0, Infinity, undefined, null] },
      // What a member sent as it stands: fields that look like the codec's own words.
      reports: [{ $map: 'not a map' }, { $ref: 0 }, JSON.parse('{"__proto__":{"polluted":true}}'), cyclic],
    };
    const read = decodeState(JSON.parse(JSON.stringify(encodeState(state)))) as typeof state;
    expect(read).toEqual(state);
    const [p] = read.circles.owners as [typeof player];
    expect(read.auth.players.get('p1')).toBe(p);
    p.standing = { kind: 'gone' };
    expect(read.auth.players.get('p1')?.standing.kind).toBe('gone');
    expect(read.circles.key.export({ format: 'jwk' })).toEqual(key.export({ format: 'jwk' }));
    expect(Object.is(read.circles.odd[1], -0)).toBe(true);
    expect(read.reports[3]?.self).toBe(read.reports[3]);
    expect(Object.keys(read.reports[2]!)).toEqual(['__proto__']);
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
  });

  it.each([
    ['a function', { hook: () => 1 }, 'state.slice.hook is a function'],
    ['a class instance', { when: new Date(0) }, 'state.slice.when is a Date'],
  ])('refuses %s, naming where it is', (_what, value, message) => {
    expect(() => encodeState({ slice: value })).toThrow(new StateCodecError(message + ', which the state file cannot hold'));
  });
});
