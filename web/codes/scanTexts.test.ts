import { describe, expect, it } from 'vitest';
import { t as translate } from '../i18n/index.ts';
import { newScanEntry, type ScanEntry } from './queue.ts';
import { previewCaption, previewTitle, scanStatusText } from './scanTexts.ts';
import { verifiedBarcode } from '../test/testBarcode.ts';

const t = (key: string, params?: Readonly<Record<string, string | number>>) => translate(key, params);

const CODE = verifiedBarcode('code-1', {
  wire: 'OP1.x.y',
  name: 'Mira',
  // 12 March 2026, noon UTC
  expiresAt: Date.UTC(2026, 2, 12, 12) / 1000,
});

function entry(fields: Partial<ScanEntry>): ScanEntry {
  return { ...newScanEntry(CODE, 'me'), ...fields };
}

describe('scanStatusText', () => {
  it.each([
    ['queued', entry({}), 'Waiting to sync'],
    ['connected', entry({ status: 'ok' }), 'Connected'],
    ['joined', entry({ status: 'ok', target: 'circle' }), 'Joined'],
    ['already connected', entry({ status: 'already' }), 'Already connected'],
    ['already in the circle', entry({ status: 'already', target: 'circle' }), 'Already in the circle'],
    ['a known failure code', entry({ status: 'failed', code: 'connection_self', error: 'server words' }), 'That was your own code.'],
    ['an unknown code with server words', entry({ status: 'failed', code: 'quota_reached', error: 'You scanned too much today.' }), 'You scanned too much today.'],
    ['an unknown code without words', entry({ status: 'failed', code: 'quota_reached' }), 'Did not take. Try scanning again.'],
    ['no code at all', entry({ status: 'failed', error: 'ignored' }), 'Did not take. Try scanning again.'],
    ['a status this client does not know', entry({ status: 'deferred', code: 'barcode_revoked' }), 'Did not take: the code was withdrawn.'],
    ['a code that is no key', entry({ status: 'failed', code: '../other', error: null }), 'Did not take. Try scanning again.'],
  ])('%s', (_name, scan, text) => {
    expect(scanStatusText(scan, t)).toBe(text);
  });
});

describe('the preview of a scanned code', () => {
  const code = CODE;

  it('names the identity, or the circle and who invites to which kind', () => {
    expect([previewTitle(code), previewCaption(code, 'en', t)]).toEqual(['Mira', 'Wants to connect · valid until Mar 12']);
    const circle = { ...code, target: 'circle' as const, circleName: 'Rowers', circleType: 'FriendGroup' };
    expect([previewTitle(circle), previewCaption(circle, 'en', t)]).toEqual(['Rowers', 'Invited by Mira to a Friends · valid until Mar 12']);
    const bare = { ...circle, circleName: null, circleType: null };
    expect([previewTitle(bare), previewCaption(bare, 'en', t)]).toEqual(['', 'valid until Mar 12']);
  });
});
