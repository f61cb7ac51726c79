import { describe, expect, it } from 'vitest';
import type { Circle } from '../api/circles.ts';
import { translateIn } from '../i18n/translate.ts';
import type { Translate } from './circleModel.ts';
import { addressLine, circleCaption, circleDetailCaption } from './circleTexts.ts';
import { roleText } from './memberRules.ts';

const t: Translate = (key, params) => translateIn('en', key, params);

describe('role texts', () => {
  it.each([
    ['Owner', 'Owner'],
    ['Organizer', 'Organizer'],
    ['Member', 'Member'],
    // A role the backend added later, or a broken one, must never show as a text key.
    ['Moderator', ''],
    ['toString', ''],
    ['', ''],
    [undefined, ''],
  ])('%s reads as %j', (role, text) => {
    expect(roleText(role, t)).toBe(text);
  });

  it('leaves an unknown role out of a circle card caption', () => {
    const circle = { id: 'c', name: 'c', type: 'Community', memberCount: 3, myRole: 'Moderator' } as unknown as Circle;
    expect(circleCaption(circle, t, 'en')).not.toMatch(/app\.|Moderator/);
    expect(circleCaption({ ...circle, myRole: 'Owner' }, t, 'en')).toMatch(/ · Owner$/);
  });
});

describe('lines of texts that a circle owner wrote', () => {
  const [RLO, FSI, PDI] = ['\u202E', '\u2068', '\u2069'];

  it('keeps each part of an address to itself', () => {
    const address = { line1: `Main ${RLO}tS 5`, line2: null, postalCode: '1000', city: 'תל אביב', region: null, countryCode: 'IL' };
    expect(addressLine(address as Circle['address'])).toBe(`Main tS 5, 1000 ${FSI}תל אביב${PDI}, IL`);
  });

  it('keeps the kind an Other circle names to itself in its caption', () => {
    const circle = { type: 'Other', typeDescription: `${RLO}Book club`, visibility: 'Public', memberCount: 3 } as const;
    expect(circleDetailCaption(circle as Parameters<typeof circleDetailCaption>[0], t)).toMatch(/^Book club · .+ · 3 members$/);
  });
});
