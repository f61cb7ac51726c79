import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

describe('app sessions and identity pictures', () => {
  it('ends a session by switch, so that its heartbeat answers session_ended', async () => {
    const { token } = (await (await harness.control('POST', '/players', {})).json()) as { token: string };
    const call = (path: string, body: unknown) =>
      fetch(`${harness.base()}/api/mobile/sessions/${path}`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
        body: JSON.stringify(body),
      });
    const opened = (await (await call('open', {})).json()) as { id: string; bond: number };
    expect(opened.bond).toBe(1);
    expect((await call('heartbeat', { sessionId: opened.id })).status).toBe(200);
    await harness.control('POST', `/sessions/${opened.id}/end`);
    const ended = await call('heartbeat', { sessionId: opened.id });
    expect(await ended.json()).toMatchObject({ code: 'session_ended' });
  });

  it('takes a picture only as the multipart part file of an own identity', async () => {
    const { token } = (await (await harness.control('POST', '/players', { nickname: 'Grace' })).json()) as { token: string };
    const other = (await (await harness.control('POST', '/players', {})).json()) as { token: string };
    const list = (await (
      await fetch(`${harness.base()}/api/mobile/identities`, { headers: { Authorization: `Bearer ${token}` } })
    ).json()) as Array<{ id: string; nickname: string; isDefault: boolean }>;
    expect(list).toMatchObject([{ nickname: 'Grace', isDefault: true, shared: false }]);
    const upload = (bearer: string, field: string) => {
      const form = new FormData();
      form.append(field, new Blob(['jpeg bytes'], { type: 'image/jpeg' }), 'profile.jpg');
      return fetch(`${harness.base()}/api/mobile/identities/${list[0]?.id}/image`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${bearer}` },
        body: form,
      });
    };
    expect((await upload(token, 'picture')).status).toBe(400);
    expect((await upload(other.token, 'file')).status).toBe(404);
    const ok = await upload(token, 'file');
    expect(await ok.json()).toMatchObject({ imageUrl: expect.stringMatching(/\/media\/identities\/.+\/1\.jpg$/), nickname: 'Grace' });
  });
});
