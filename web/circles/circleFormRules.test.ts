import { describe, expect, it } from 'vitest';
import { checkDraft, draftOf, editChanges, fieldsOf, type CircleDraft } from './circleFormRules.ts';

const draft = (changes: Partial<CircleDraft> = {}): CircleDraft => ({ ...draftOf(), name: 'Rowers', ...changes });
const place = { type: 'Event', latitude: '52.52', longitude: '13.405', radius: '500' };

describe('circle form rules', () => {
  it.each([
    ['one character', { name: 'a' }, false],
    ['one character between blanks', { name: '  a  ' }, false],
    ['two characters', { name: 'ab' }, true],
    ['80 characters', { name: 'x'.repeat(80) }, true],
    ['81 characters', { name: 'x'.repeat(81) }, false],
    ['two of three place fields', { type: 'Event', latitude: '52.5', longitude: '13.4', radius: '' }, false],
    // Only an event has a place: fields left from before the kind changed count for nothing.
    ['a broken place on a friends circle', { ...place, type: 'FriendGroup', latitude: '152' }, true],
    ['a place with text in it', { ...place, latitude: '52.5N' }, false],
    ['latitude 90.1', { ...place, latitude: '90.1' }, false],
    ['longitude -180', { ...place, longitude: '-180' }, true],
    ['radius 0.5', { ...place, radius: '0.5' }, true],
    ['radius 0', { ...place, radius: '0' }, false],
    ['radius 100000', { ...place, radius: '100000' }, true],
    ['radius 100001', { ...place, radius: '100001' }, false],
    ['threshold 0 with a place', { ...place, threshold: '0' }, false],
    ['threshold 21 with a place', { ...place, threshold: '21' }, false],
    ['threshold 2.5 with a place', { ...place, threshold: '2.5' }, false],
    ['threshold 20 with a place', { ...place, threshold: '20' }, true],
    ['threshold 0 without a place', { threshold: '0' }, true],
    ['an Other circle without its kind', { type: 'Other', typeDescription: ' x ' }, false],
    ['an Other circle with its kind', { type: 'Other', typeDescription: 'co' }, true],
    ['a day-first date', { startsAt: '12.09.2026' }, false],
    ['the 30th of February', { startsAt: '2026-02-30' }, false],
    ['an end before the start', { startsAt: '2026-09-12 18:00', endsAt: '2026-09-12 17:59' }, false],
    ['an end at the start', { startsAt: '2026-09-12 18:00', endsAt: '2026-09-12 18:00' }, true],
  ] as Array<[string, Partial<CircleDraft>, boolean]>)('%s: valid %s', (_name, changes, valid) => {
    expect(checkDraft(draft(changes)).valid).toBe(valid);
    expect(fieldsOf(draft(changes)) !== null).toBe(valid);
  });

  it('checks the country code of an address and sends it in capitals', () => {
    const event = (countryCode: string) => draft({ type: 'Event', address: { ...draftOf().address, city: ' Berlin ', countryCode } });
    expect(checkDraft(event('D')).valid).toBe(false);
    expect(checkDraft(event('D1')).valid).toBe(false);
    expect(fieldsOf(event('de'))?.address).toEqual({ recipient: null, line1: null, line2: null, postalCode: null, city: 'Berlin', region: null, countryCode: 'DE' });
    // Types without an address send none.
    expect(fieldsOf(draft({ type: 'Family' }))).not.toHaveProperty('address');
  });

  it('sends no place and the default threshold when the place is empty, and the place as numbers when given', () => {
    expect(fieldsOf(draft({ threshold: '7' }))).toMatchObject({ geo: null, locationJoinThreshold: 3, description: null, typeDescription: null });
    expect(fieldsOf(draft({ ...place, threshold: ' 7 ' }))).toMatchObject({ geo: { latitude: 52.52, longitude: 13.405, radiusMeters: 500 }, locationJoinThreshold: 7 });
    expect(fieldsOf(draft({ ...place, type: 'Location', threshold: '7' }))).toMatchObject({ geo: null, locationJoinThreshold: 3 });
  });

  it('clears what an edit emptied, and the owning identity when "Me" is chosen', () => {
    const fields = fieldsOf(draft({ description: '  ' }))!;
    expect(editChanges(fields, { ownedByIdentityId: 'identity-7' })).toMatchObject({
      description: '',
      clearWindow: true,
      clearGeo: true,
      clearOwnedByIdentity: true,
    });
    const changes = editChanges(fields, { ownedByIdentityId: null });
    expect(changes.clearOwnedByIdentity).toBe(false);
    expect(changes).not.toHaveProperty('ownedByIdentityId');
    expect(changes).not.toHaveProperty('type');
    const owned = editChanges(fieldsOf(draft({ ownedByIdentityId: 'identity-7', startsAt: '2026-09-12' }))!, { ownedByIdentityId: null });
    expect(owned).toMatchObject({ ownedByIdentityId: 'identity-7', clearOwnedByIdentity: false, clearWindow: false });
    // Kept as it was: nothing about the owner is sent.
    const kept = editChanges(fieldsOf(draft({ ownedByIdentityId: 'identity-7' }))!, { ownedByIdentityId: 'identity-7' });
    expect(kept).not.toHaveProperty('ownedByIdentityId');
    expect(kept.clearOwnedByIdentity).toBe(false);
  });
});
