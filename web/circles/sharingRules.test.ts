import { describe, expect, it } from 'vitest';
import type { CircleSharing } from '../api/circles.ts';
import { sharingRows, toggledOffer } from './sharingRules.ts';

const sharing = (changes: Partial<CircleSharing>): CircleSharing => ({
  regime: 'ChosenByMember',
  offered: ['Everyone', 'Connections', 'Nobody'],
  circleLevel: 'Connections',
  choices: ['Everyone', 'Connections', 'Nobody'],
  myLevel: 'Connections',
  location: 'None',
  locationAnyIdentity: false,
  allowChat: true,
  ...changes,
});

describe('sharing rows', () => {
  it.each([
    ['chosen by the member among three', {}, { visibility: true, locationAndChat: true }],
    ['one choice, level Nobody', { choices: ['Nobody'], myLevel: 'Nobody' }, { visibility: false, locationAndChat: false }],
    ['set by the circle', { regime: 'SetByCircle', choices: ['Everyone'], myLevel: 'Everyone' }, { visibility: false, locationAndChat: true }],
    ['chosen, level Nobody', { myLevel: 'Nobody' }, { visibility: true, locationAndChat: false }],
  ] as Array<[string, Partial<CircleSharing>, object]>)('%s', (_name, changes, rows) => {
    expect(sharingRows(sharing(changes))).toEqual(rows);
  });

  it('toggles offered levels in their fixed order and keeps the last one', () => {
    expect(toggledOffer(['Nobody'], 'Everyone')).toEqual(['Everyone', 'Nobody']);
    expect(toggledOffer(['Everyone', 'Nobody'], 'Everyone')).toEqual(['Nobody']);
    expect(toggledOffer(['Nobody'], 'Nobody')).toEqual(['Nobody']);
  });
});
