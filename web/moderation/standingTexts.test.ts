import { describe, expect, it } from 'vitest';
import english from '../i18n/locales/en.json';
import { translateWith } from '../i18n/translate.ts';
import type { Ban } from '../api/ban.ts';
import { reasonLabel } from './reasonLabel.ts';
import { formatStandingDate, suspendedTexts } from './standingTexts.ts';

const t = (key: string, params?: Record<string, string | number | boolean>) => translateWith([english], key, params);

describe('reasonLabel', () => {
  it.each([
    ['SpamOrScam', 'Spam or a scam'],
    ['Harassment', 'Harassment or bullying'],
    ['hateSpeech', 'Hate speech'],
    ['SelfHarmRisk', 'Risk of self-harm'],
    ['Underage', 'Under 18'],
    ['Other', 'Something else'],
    ['Trolling', 'Something else'],
    ['', 'Something else'],
    [null, 'Something else'],
  ])('%s reads "%s"', (reason, label) => {
    expect(reasonLabel(reason, t)).toBe(label);
  });
});

const BASE: Ban = { id: 'b-1', reason: 'Impersonation', bannedUtc: '2030-01-01T10:00:00', permanent: false };
const ENDS = `The suspension ends on ${formatStandingDate('2030-02-01T10:00:00', 'en-US')}.`;
const APPEAL_BELOW = 'Until then, nothing here works. If you believe this is a mistake, you can write an appeal below.';
const WRITE_TO = 'Until then, nothing here works. If you believe this is a mistake, write to help@x.test.';

describe('suspendedTexts', () => {
  it.each([
    ['temporary, appealable, with an end', { endsUtc: '2030-02-01T10:00:00', appealable: true }, `${ENDS} ${APPEAL_BELOW}`, 'form'],
    ['temporary, appealable, without an end', { appealable: true }, APPEAL_BELOW, 'form'],
    ['temporary, with an end that is no time', { endsUtc: 'soon', appealable: true }, APPEAL_BELOW, 'form'],
    ['temporary, not appealable, with an end', { endsUtc: '2030-02-01T10:00:00' }, `${ENDS} ${WRITE_TO}`, null],
    ['temporary, appealed', { appealable: true, appeal: { filedUtc: '2030-01-02T09:00:00', text: 'Not me' } }, APPEAL_BELOW, 'filed'],
    [
      'permanent, appealable',
      { permanent: true, appealable: true },
      'This account will not be restored. If you believe this is a mistake, you can write an appeal below.',
      'form',
    ],
    // There is no appeal form to point to: the address takes its place.
    [
      'permanent, not appealable',
      { permanent: true, appealable: false },
      'This account will not be restored. If you believe this is a mistake, write to help@x.test.',
      null,
    ],
  ] as const)('%s', (_case, change, body, appeal) => {
    const texts = suspendedTexts({ ...BASE, ...change } as Ban, t, 'en-US', 'help@x.test');
    expect({ body: texts.body, appeal: texts.appeal }).toEqual({ body, appeal });
  });

  it('titles the ban by its kind and names its reason and the moderators words', () => {
    const permanent = suspendedTexts({ ...BASE, permanent: true, reasonText: 'Posed as a moderator.' }, t, 'en-US', 'a@b.c');
    expect([permanent.title, permanent.reason, permanent.reasonText]).toEqual([
      'Your account is permanently suspended',
      'Reason: Impersonation',
      'Posed as a moderator.',
    ]);
    const temporary = suspendedTexts(BASE, t, 'en-US', 'a@b.c');
    expect([temporary.title, temporary.reasonText]).toEqual(['Your account is suspended', null]);
  });
});

describe('formatStandingDate', () => {
  it('writes a backend time (UTC without a zone) as a long date with a short local time', () => {
    const expected = new Date(Date.UTC(2030, 1, 1, 10, 0));
    const text = formatStandingDate('2030-02-01T10:00:00', 'en-US');
    expect(text).toContain(String(expected.getFullYear()));
    expect(text).toMatch(/February/);
    expect(text).toContain(`${expected.getHours() % 12 || 12}:00`);
  });

  it('reads a text that is no time as no date', () => {
    expect(formatStandingDate('soon', 'en-US')).toBe('');
  });
});
