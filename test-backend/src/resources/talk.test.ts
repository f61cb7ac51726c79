import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

async function player(nickname: string) {
  return (await (await harness.control('POST', '/players', { nickname })).json()) as { playerId: string; token: string };
}

function as(token: string) {
  return (method: string, path: string, body?: unknown) =>
    fetch(`${harness.base()}/api/mobile/${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
}

async function circleOf(...members: Array<{ playerId: string; role?: string }>) {
  return ((await (await harness.control('POST', '/circles', { name: 'Crew', type: 'Family', members })).json()) as { id: string }).id;
}

describe('talk', () => {
  it('issues a made-up service token for an own identity, and 503 talk_not_configured when switched off', async () => {
    const alice = await player('Alice');
    const call = as(alice.token);
    const answer = (await (await call('GET', 'talk/token?identityId=identity-a')).json()) as Record<string, string>;
    expect(answer).toMatchObject({ apiKey: 'op-test-talk-key', userId: 'identity-a', token: expect.stringMatching(/^test-talk-/) });
    expect((await call('GET', 'talk/token?identityId=someone-else')).status).toBe(403);
    await harness.control('PUT', '/talk/configured', { configured: false });
    const off = await call('GET', 'talk/token?identityId=identity-a');
    expect([off.status, ((await off.json()) as { code: string }).code]).toEqual([503, 'talk_not_configured']);
  });

  it('runs a record: open, start, heartbeat, end with talk_session_ended after, and keeps strangers out', async () => {
    const alice = await player('Alice');
    const mallory = await player('Mallory');
    const circleId = await circleOf({ playerId: alice.playerId, role: 'Owner' });
    const call = as(alice.token);
    const open = (body: Record<string, unknown>) => call('POST', 'talk/open', { targetKind: 'Circle', targetId: circleId, identityId: 'identity-a', mode: 'Text', language: 'en', ...body });
    expect(await (await open({})).json()).toMatchObject({ channel: { id: `circle-${circleId}` }, call: null, session: null, targetName: 'Crew' });
    const started = (await (await open({ startIfNone: true, mode: 'Voice' })).json()) as { session: { id: string }; call: { id: string } };
    expect(started.call).toMatchObject({ type: 'default' });
    const beat = (await (await call('POST', 'talk/heartbeat', { sessionId: started.session.id, mode: 'Video', talkSeconds: 12 })).json()) as Record<string, unknown>;
    expect(beat).toMatchObject({ modesUsed: ['Voice', 'Video'], participants: [{ isMe: true, talkSeconds: 12 }] });
    expect((await as(mallory.token)('POST', 'talk/open', { targetKind: 'Circle', targetId: circleId, identityId: 'identity-m', mode: 'Text', language: 'en' })).status).toBe(404);
    expect((await as(mallory.token)('GET', `talk/sessions/${started.session.id}`)).status).toBe(404);
    expect((await call('POST', 'talk/end', { sessionId: started.session.id })).status).toBe(200);
    const late = await call('POST', 'talk/heartbeat', { sessionId: started.session.id, mode: 'Text', talkSeconds: 0 });
    expect([late.status, ((await late.json()) as { code: string }).code]).toEqual([409, 'talk_session_ended']);
    const listed = (await (await call('GET', 'talk/sessions?modes=Video&limit=5')).json()) as { items: unknown[] };
    expect(listed.items).toHaveLength(1);
  });

  it('deletes a record once everyone agreed, and names the document after the record', async () => {
    const alice = await player('Alice');
    const circleId = await circleOf({ playerId: alice.playerId, role: 'Owner' });
    const call = as(alice.token);
    const opened = (await (await call('POST', 'talk/open', { targetKind: 'Circle', targetId: circleId, identityId: 'identity-a', mode: 'Text', language: 'en', startIfNone: true })).json()) as { session: { id: string } };
    const id = opened.session.id;
    await harness.control('POST', `/talk/sessions/${id}/transcript`, { name: 'Alice', text: 'Hi <b>' });
    await call('PATCH', `talk/sessions/${id}`, { name: 'Plans "A"' });
    const doc = await call('GET', `talk/sessions/${id}/document?language=de`);
    expect(doc.headers.get('content-disposition')).toBe('attachment; filename="Plans _A_.html"');
    expect(await doc.text()).toContain('Hi &#60;b&#62;');
    const consented = (await (await call('POST', `talk/sessions/${id}/deletion-consent`)).json()) as Record<string, unknown>;
    expect(consented).toMatchObject({ deletionConsents: 1, myDeletionConsent: true, transcript: null, deletedUtc: expect.any(String) });
  });

  it('keeps circle mutes: personal ones to their maker, for everyone only by managers', async () => {
    const owner = await player('Owner');
    const ann = await player('Ann');
    const bob = await player('Bob');
    const circleId = await circleOf({ playerId: owner.playerId, role: 'Owner' }, { playerId: ann.playerId }, { playerId: bob.playerId });
    expect((await as(bob.token)('POST', `circles/${circleId}/mutes`, { playerId: ann.playerId, forEveryone: true })).status).toBe(403);
    const personal = (await (await as(bob.token)('POST', `circles/${circleId}/mutes`, { playerId: ann.playerId, forEveryone: false })).json()) as { id: string };
    await as(owner.token)('POST', `circles/${circleId}/mutes`, { playerId: ann.playerId, forEveryone: true });
    const seen = async (token: string) => ((await (await as(token)('GET', `circles/${circleId}/mutes`)).json()) as { items: Array<{ forEveryone: boolean }> }).items.map((m) => m.forEveryone);
    expect(await seen(bob.token)).toEqual([false, true]);
    expect(await seen(owner.token)).toEqual([true]);
    expect((await as(owner.token)('DELETE', `circles/${circleId}/mutes/${personal.id}`)).status).toBe(404);
    expect((await as(bob.token)('DELETE', `circles/${circleId}/mutes/${personal.id}`)).status).toBe(200);
  });
});
