import { afterEach, describe, expect, it, vi } from 'vitest';
import { copyToClipboard, shareLink } from './sharing.ts';

const LINK = { title: 'Join me', message: 'Come along', url: 'https://example.test/join/abc' };

function stubNavigator({ share, writeText }: { share?: (data: ShareData) => Promise<void>; writeText?: (t: string) => Promise<void> }) {
  vi.stubGlobal('navigator', { ...navigator, share, clipboard: writeText ? { writeText } : undefined });
}

const domError = (name: string) => Object.assign(new Error(name), { name });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('shareLink', () => {
  it.each([
    ['the sheet shares', () => Promise.resolve(), 'shared', false],
    ['the member closes the sheet', () => Promise.reject(domError('AbortError')), 'dismissed', false],
    ['the page may not share now', () => Promise.reject(domError('NotAllowedError')), 'dismissed', false],
    ['the sheet fails otherwise', () => Promise.reject(new TypeError('bad data')), 'copied', true],
  ] as const)('when %s it resolves %s', async (_case, share, result, copied) => {
    const writeText = vi.fn(() => Promise.resolve());
    stubNavigator({ share: vi.fn(share), writeText });
    await expect(shareLink(LINK)).resolves.toBe(result);
    expect(writeText.mock.calls).toEqual(copied ? [[LINK.url]] : []);
  });

  it('without a share sheet copies the URL alone', async () => {
    const writeText = vi.fn(() => Promise.resolve());
    stubNavigator({ writeText });
    await expect(shareLink(LINK)).resolves.toBe('copied');
    expect(writeText).toHaveBeenCalledWith(LINK.url);
  });

  it('falls back to the hidden text area and rejects when nothing copies', async () => {
    stubNavigator({ writeText: () => Promise.reject(domError('NotAllowedError')) });
    const exec = vi.fn(() => true);
    document.execCommand = exec;
    await expect(shareLink(LINK)).resolves.toBe('copied');
    expect(exec).toHaveBeenCalledWith('copy');
    expect(document.querySelector('textarea')).toBeNull();

    exec.mockReturnValue(false);
    await expect(shareLink(LINK)).rejects.toThrow('This platform has no way to share or copy a link.');
    await expect(copyToClipboard('x')).rejects.toThrow('This platform would not copy to the clipboard.');
    expect(document.querySelector('textarea')).toBeNull();
  });
});
