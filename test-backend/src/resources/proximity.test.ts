import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

// A beacon whose signature differs in its first character (its last may only carry padding bits).
function tamperSignature(beacon: string): string {
  const [prefix, body, signature] = beacon.split('.') as [string, string, string];
  return `${prefix}.${body}.${signature[0] === 'A' ? 'B' : 'A'}${signature.slice(1)}`;
}

async function member(nickname: string) {
  const m = await harness.member(nickname);
  const beacon = async () => (await m.call('POST', 'proximity/beacon', { identityId: `id-${nickname}`, circleId: null })).body.payload as string;
  return { ...m, beacon };
}

describe('proximity', () => {
  it('connects two members once both confirmed, and lists the handshake for both', async () => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const [wa, wb] = [await ann.beacon(), await bo.beacon()];
    expect(wa).toMatch(/^OPP1\./);
    const first = await ann.call('POST', 'encounters/proximity', { mine: wa, theirs: wb, source: 'ProximityCode' });
    expect(first.body).toMatchObject({ status: 'waiting', name: 'Bo', connectionId: null });
    const second = await bo.call('POST', 'encounters/proximity', { mine: wb, theirs: wa, source: 'ProximityCode' });
    expect(second.body).toMatchObject({ status: 'confirmed', name: 'Ann', connectionId: expect.any(String) });
    expect((await ann.call('GET', 'proximity/handshakes')).body).toEqual([expect.objectContaining({ status: 'confirmed', otherPlayerId: bo.playerId })]);
    const list = (await ann.call('GET', 'connections')).body.items;
    expect(list).toEqual([expect.objectContaining({ id: second.body.connectionId, status: 'Accepted', encounters: { pendingForMe: 0, confirmedRealWorld: 1 } })]);
  });

  it.each([
    ['someone else’s beacon as mine', (a: string, b: string) => ({ mine: b, theirs: a }), 403, 'beacon_not_yours'],
    ['one’s own beacon as theirs', (a: string) => ({ mine: a, theirs: a }), 400, 'handshake_self'],
    // The signature's first character changed to another one, whatever it was.
    ['a tampered beacon', (a: string, b: string) => ({ mine: a, theirs: tamperSignature(b) }), 400, 'beacon_invalid'],
    ['an identity code', (a: string) => ({ mine: a, theirs: 'OP1.e30.AA' }), 400, 'beacon_invalid'],
  ])('refuses %s', async (_name, body, status, code) => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const answer = await ann.call('POST', 'encounters/proximity', { ...body(await ann.beacon(), await bo.beacon()), source: 'ProximityCode' });
    expect([answer.status, answer.body.code]).toEqual([status, code]);
  });

  it('resolves a beacon by the first 16 digits of its id', async () => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const issued = (await ann.call('POST', 'proximity/beacon', { identityId: 'id-Ann', circleId: null })).body as { id: string; payload: string };
    const prefix = issued.id.replaceAll('-', '').slice(0, 16);
    expect((await bo.call('GET', `proximity/beacons/${prefix}`)).body).toEqual({ payload: issued.payload });
    expect((await bo.call('GET', 'proximity/beacons/xyz')).status).toBe(400);
  });
});
