import { createPublicKey, generateKeyPairSync, sign, verify } from 'node:crypto';
import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

type Player = { playerId: string; token: string };
type Result = { status: string; code?: string | null; connectionId?: string | null; circleId?: string | null };

const { call, controlJson: control } = harness;
const payloadOf = (wire: string) => JSON.parse(Buffer.from(wire.split('.')[1] ?? '', 'base64url').toString()) as Record<string, unknown>;

let ada: Player;
let bob: Player;

beforeEach(async () => {
  [ada, bob] = [await control<Player>('POST', '/players', { nickname: 'Ada' }), await control<Player>('POST', '/players', { nickname: 'Bob' })];
  await control('PUT', `/players/${ada.playerId}/identities`, [{ id: 'ada-home', nickname: 'Ada', isDefault: true }]);
  await control('PUT', `/players/${bob.playerId}/identities`, [{ id: 'bob-home', nickname: 'Bob', isDefault: true }]);
  await control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: ada.playerId, role: 'Owner' }] });
});

async function issue(player: Player, body: Record<string, unknown>): Promise<string> {
  const answer = await call('POST', '/api/mobile/barcodes', player.token, body);
  expect(answer.status).toBe(200);
  return answer.body.payload as string;
}

describe('signed codes', () => {
  it('issues codes that the listed key verifies, and only for identities and circles of the member', async () => {
    const wire = await issue(ada, { target: 'identity', identityId: 'ada-home', circleId: null });
    const { body: keys } = await call('GET', '/api/mobile/barcodes/keys', null);
    const [prefix, encoded, signature] = wire.split('.');
    const key = (keys as unknown as Array<{ kid: string; publicKey: string }>).find((k) => k.kid === payloadOf(wire).k);
    const spki = Buffer.concat([Buffer.from('3059301306072a8648ce3d020106082a8648ce3d030107034200', 'hex'), Buffer.from(key?.publicKey ?? '', 'hex')]);
    const publicKey = createPublicKey({ key: spki, format: 'der', type: 'spki' });
    expect(prefix).toBe('OP1');
    expect(verify('sha256', Buffer.from(encoded ?? ''), { key: publicKey, dsaEncoding: 'ieee-p1363' }, Buffer.from(signature ?? '', 'base64url'))).toBe(true);
    expect(payloadOf(wire)).toMatchObject({ v: 1, t: 'identity', p: ada.playerId, i: 'ada-home', n: 'Ada' });
    expect(payloadOf(wire).ea as number).toBeGreaterThan(Date.now() / 1000);

    const circle = await issue(ada, { target: 'circle', identityId: 'ada-home', circleId: 'rowers' });
    expect(payloadOf(circle)).toMatchObject({ t: 'circle', c: 'rowers', cn: 'Rowers', ct: 'Community' });
    expect((await call('POST', '/api/mobile/barcodes', bob.token, { target: 'circle', identityId: 'bob-home', circleId: 'rowers' })).body.code).toBe('not_member');
    expect((await call('POST', '/api/mobile/barcodes', bob.token, { target: 'identity', identityId: 'ada-home' })).body.code).toBe('identity_not_yours');
  });

  it('answers one result per item, in item order', async () => {
    const code = await issue(ada, { target: 'identity', identityId: 'ada-home' });
    const circleCode = await issue(ada, { target: 'circle', identityId: 'ada-home', circleId: 'rowers' });
    const own = await issue(bob, { target: 'identity', identityId: 'bob-home' });
    const withdrawn = await issue(ada, { target: 'identity', identityId: 'ada-home' });
    await call('DELETE', `/api/mobile/barcodes/${payloadOf(withdrawn).j as string}`, ada.token);
    const [, encoded] = code.split('.');
    const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
    const forged = `OP1.${encoded}.${sign('sha256', Buffer.from(encoded ?? ''), { key: privateKey, dsaEncoding: 'ieee-p1363' }).toString('base64url')}`;
    // Accepted after it had expired (a device whose clock says so is not trusted beyond ours).
    const stale = ((await control<{ payload: string }>('POST', '/barcodes', { playerId: ada.playerId, identityId: 'ada-home', expiresInSeconds: -10 })).payload);
    const now = new Date().toISOString();
    const item = (payload: unknown, acceptedAt = now, identityId = 'bob-home') => ({ payload, identityId, acceptedAt });

    const answer = await call('POST', '/api/mobile/connections/redeem-offline', bob.token, {
      items: [item(code), item(code), item(forged), item(circleCode), item(own), item(withdrawn), item(stale), item(code, now, 'ada-home'), item(42), item(stale, '2020-01-01T00:00:00Z')],
    });
    const results = answer.body.results as Result[];
    expect(results.map((r) => r.code ?? r.status)).toEqual([
      'ok',
      'already',
      'barcode_invalid',
      'barcode_target_mismatch',
      'connection_self',
      'barcode_revoked',
      'barcode_expired',
      'identity_not_yours',
      'barcode_invalid',
      // Said to be accepted before it was even issued: an expired code is not let through so.
      'barcode_expired',
    ]);
    expect(results[1]?.connectionId).toBe(results[0]?.connectionId);

    const joined = (await call('POST', '/api/mobile/circles/redeem-offline', bob.token, { items: [item(circleCode), item(circleCode)] })).body.results as Result[];
    expect(joined).toEqual([
      { status: 'ok', code: null, error: null, connectionId: null, circleId: 'rowers' },
      { status: 'already', code: null, error: null, connectionId: null, circleId: 'rowers' },
    ]);
  });

  it('takes at most 50 items a call, and answers only as many as a test allows', async () => {
    const code = await issue(ada, { target: 'identity', identityId: 'ada-home' });
    const items = (n: number) => Array.from({ length: n }, () => ({ payload: code, identityId: 'bob-home', acceptedAt: new Date().toISOString() }));
    expect((await call('POST', '/api/mobile/connections/redeem-offline', bob.token, { items: items(51) })).body.code).toBe('too_many_items');
    await harness.control('POST', '/barcodes/redeem-limit', { limit: 2 });
    expect(((await call('POST', '/api/mobile/connections/redeem-offline', bob.token, { items: items(5) })).body.results as Result[]).length).toBe(2);
  });
});
