import { describe, expect, it } from 'vitest';
import type { Circle } from '../api/circles.ts';
import { translateIn } from '../i18n/translate.ts';
import type { Translate } from './circleModel.ts';
import { circleCaption } from './circleTexts.ts';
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
