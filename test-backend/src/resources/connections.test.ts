import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

async function member(nickname: string) {
  const p = (await (await harness.control('POST', '/players', { nickname })).json()) as { playerId: string; token: string };
  const call = async (method: string, path: string) => {
    const res = await fetch(`${harness.base()}/api/mobile/${path}`, { method, headers: { Authorization: `Bearer ${p.token}` } });
    const text = await res.text();
    return { status: res.status, body: (text ? JSON.parse(text) : null) as any };
  };
  return { ...p, nickname, call };
}

describe('a block', () => {
  it('stays with the member who made it: the blocked side can neither take it over nor lift it', async () => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const { id } = (await (
      await harness.control('POST', '/connections', {
        playerId: ann.playerId,
        otherPlayerId: bo.playerId,
        identity: { id: 'id-Ann', nickname: 'Ann' },
        otherIdentity: { id: 'id-Bo', nickname: 'Bo' },
      })
    ).json()) as { id: string };
    expect((await ann.call('POST', `connections/${id}/block`)).status).toBe(204);

    expect((await bo.call('POST', `connections/${id}/block`)).status).toBe(204);
    expect((await bo.call('POST', `connections/${id}/remove`)).body).toMatchObject({ code: 'block_not_yours' });
    expect((await ann.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: true });
    expect((await bo.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: false });

    expect((await ann.call('POST', `connections/${id}/remove`)).status).toBe(204);
    expect((await bo.call('GET', 'connections')).body.items).toEqual([]);
  });
});
