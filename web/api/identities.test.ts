// @vitest-environment node
// jsdom brings its own FormData, which takes no blob from the platform fetch used here.
import { describe, expect, it, vi } from 'vitest';
import { fetchIdentities, fetchIdentityAccessHistory, uploadIdentityImage } from './identities.ts';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
const PICTURE = 'data:image/jpeg;base64,/9j/4AAQSkZJRg==';

describe('identity pictures', () => {
  it('uploads the picked picture as profile.jpg and answers the new address', async () => {
    const player = await backend.createPlayer({ nickname: 'Ada Lovelace' });
    const [identity] = await fetchIdentities(player.token);
    const answer = await uploadIdentityImage(player.token, identity?.id ?? '', PICTURE);
    expect(answer).toEqual({ imageUrl: expect.stringMatching(/\/1\.jpg$/), nickname: 'Ada Lovelace' });
    const upload = (await backend.requests()).find((call) => call.method === 'POST');
    expect(String(upload?.body)).toMatch(/name="file"; filename="profile.jpg"/);
  });

  it('turns a 413 without a body into a client error with the upload texts', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/identities/id-1/image', status: 413 });
    await expect(uploadIdentityImage('tok', 'id-1', PICTURE)).rejects.toMatchObject({
      kind: 'client',
      status: 413,
      code: 'image_upload_failed',
      message: 'That picture could not be uploaded.',
    });
  });
});

it('encodes ids into single path segments and the history filter into the query', async () => {
  await backend.canned({ method: 'GET', path: '/api/mobile/identities/a%2Fb/access/history', status: 200, body: [{ playerId: 'p?1' }] });
  expect(await fetchIdentityAccessHistory('tok', 'a/b', 'p?1&x')).toMatchObject([{ playerId: 'p?1', kind: 'Shared', active: false }]);
  const [call] = await backend.requests();
  expect(call).toMatchObject({ path: '/api/mobile/identities/a%2Fb/access/history', query: { playerId: 'p?1&x' } });
});
