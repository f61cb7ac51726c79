// @vitest-environment node
// jsdom brings its own FormData, which takes no blob from the platform fetch used here.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { clearStanding, getAccountStanding, noteGone } from '../state/standing.ts';
import { ApiError } from './apiError.ts';
import { serveBigAnswer } from '../test/bigAnswer.ts';
import { loggedBearer, useTestBackend } from '../test/testBackend.ts';
import { uploadPart, uploadPicture } from './upload.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const PICTURE = 'data:image/jpeg;base64,/9j/4AAQSkZJRg==';
const PATH = '/api/mobile/identities/id-1/image';

const backend = useTestBackend(target);

beforeEach(() => {
  clearStanding();
});

function upload(timeoutMs?: number): Promise<unknown> {
  return uploadPicture(PATH, { token: 'tok', uri: PICTURE, fileName: 'profile.jpg', ...(timeoutMs ? { timeoutMs } : {}) });
}

describe('picture upload', () => {
  it('posts one multipart part with only the bearer header and leaves the standing alone', async () => {
    noteGone();
    await backend.canned({ method: 'POST', path: PATH, status: 200, body: { imageUrl: 'https://cdn/x.jpg' } });
    expect(await upload()).toEqual({ imageUrl: 'https://cdn/x.jpg' });
    const [call] = await backend.requests();
    expect(call?.headers.authorization).toBe(loggedBearer('tok'));
    expect(call?.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(call?.headers.accept).not.toBe('application/json');
    expect(String(call?.body)).toMatch(/name="file"; filename="profile.jpg"/);
    expect(getAccountStanding()?.kind).toBe('gone');
  });

  it.each([
    ['the server text and code', 413, { error: 'Too big', code: 'too_large' }, 'client', 'Too big', 'Too big', 'too_large'],
    ['the fallbacks', 500, undefined, 'server', 'That picture could not be uploaded.', undefined, 'image_upload_failed'],
  ])('fails with %s', async (_label, status, body, kind, message, serverMessage, code) => {
    await backend.canned({ method: 'POST', path: PATH, status, ...(body ? { body } : {}) });
    const error = await upload().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ kind, status, message, code });
    expect((error as ApiError).serverMessage).toBe(serverMessage);
  });

  it('refuses an answer too large to take, and keeps the status of a failure whose body is', async () => {
    const big = await serveBigAnswer(target, 200, 40 * 1024 * 1024, false);
    await expect(upload()).rejects.toMatchObject({ kind: 'parse', message: `The answer from ${PATH} is larger than 4 MB` });
    await big.done();
    expect(big.written()).toBeLessThan(20 * 1024 * 1024);
    const refused = await serveBigAnswer(target, 500, 40 * 1024 * 1024, false);
    await expect(upload()).rejects.toMatchObject({ kind: 'server', status: 500, code: 'image_upload_failed' });
    await refused.done();
  });

  it('gives up on a stalled upload as a time-out', async () => {
    await backend.canned({ method: 'POST', path: PATH, status: 200, body: {}, delay: 5_000 });
    await expect(upload(50)).rejects.toMatchObject({ kind: 'timeout', message: `Request to ${PATH} timed out` });
  });

  it('reports a picture that cannot be read with its status', async () => {
    await expect(uploadPart(`${backend.origin}/api/mobile/missing.jpg`)).rejects.toThrow(
      'The picked image could not be read (404).',
    );
  });
});
