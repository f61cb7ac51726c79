import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

describe('a block', () => {
  it('stays with the member who made it: the blocked side can neither take it over nor lift it', async () => {
    const ann = await harness.member('Ann');
    const bo = await harness.member('Bo');
    const id = await harness.connect(ann, bo);
    expect((await ann.call('POST', `connections/${id}/block`)).status).toBe(204);

    expect((await bo.call('POST', `connections/${id}/block`)).status).toBe(204);
    expect((await bo.call('POST', `connections/${id}/remove`)).body).toMatchObject({ code: 'block_not_yours' });
    expect((await ann.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: true });
    expect((await bo.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: false });

    expect((await ann.call('POST', `connections/${id}/remove`)).status).toBe(204);
    expect((await bo.call('GET', 'connections')).body.items).toEqual([]);
  });
});
