import { describe, expect, it } from 'vitest';
import { badgeCount, focusedTab, notificationsButtonCount, realLifeCaption } from './tabs.ts';

describe('counts', () => {
  it.each([
    [0, null, null],
    [-3, null, null],
    [1, '1', '1'],
    [99, '99', '99'],
    [100, '99', '99+'],
    [150, '99', '99+'],
  ])('%d shows %s on a badge and %s on the notifications button', (count, badge, button) => {
    expect([badgeCount(count), notificationsButtonCount(count)]).toEqual([badge, button]);
  });
});

describe('realLifeCaption', () => {
  it.each([
    [{ enabledIdentity: null, nearbyActive: true, nearbyCount: 4 }, 'app.presence.rungOff', 'secondary'],
    [{ enabledIdentity: { id: 'i' }, nearbyActive: false, nearbyCount: 4 }, 'app.presence.rungOn', 'hero'],
    [{ enabledIdentity: { id: 'i' }, nearbyActive: false, nearbyCount: 0, noLocationService: true }, 'errors.locationUnavailable', 'secondary'],
    [{ enabledIdentity: null, nearbyActive: false, nearbyCount: 0, noLocationService: true }, 'app.presence.rungOff', 'secondary'],
    [{ enabledIdentity: { id: 'i' }, nearbyActive: true, nearbyCount: 0 }, 'app.presence.rungNobody', 'hero'],
    [{ enabledIdentity: { id: 'i' }, nearbyActive: true, nearbyCount: 1 }, 'app.presence.rungOne', 'hero'],
    [{ enabledIdentity: { id: 'i' }, nearbyActive: true, nearbyCount: 2 }, 'app.presence.rungMany', 'hero'],
  ])('%o reads %s', (presence, key, tone) => {
    expect(realLifeCaption(presence)).toMatchObject({ key, tone });
  });

  it('counts the people in the many case', () => {
    expect(realLifeCaption({ enabledIdentity: {}, nearbyActive: true, nearbyCount: 7 }).params).toEqual({ count: 7 });
  });
});

describe('focusedTab', () => {
  it.each([
    ['(tabs)/(connect)/index', 'connect'],
    ['(tabs)/(connect)/notifications', 'connect'],
    ['(tabs)/connections', 'connections'],
    ['(tabs)/identity', 'identity'],
    ['(tabs)/circles/index', 'circles'],
    ['connection/[id]/index', null],
    [null, null],
  ])('%s is on the %s tab', (screen, tab) => {
    expect(focusedTab(screen)).toBe(tab);
  });
});
