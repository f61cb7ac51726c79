import { describe, expect, it } from 'vitest';
import { firstAllowedPath, guardOf, isAllowed } from './guards.ts';

describe('guards', () => {
  it.each([
    // route file, signed in, signed out
    ['(tabs)/(connect)/index', true, false],
    ['(tabs)/connections', true, false],
    ['connection/[id]/index', true, false],
    ['orvantance/open/index', true, false],
    ['circle/create', true, false],
    ['account/index', true, false],
    ['talk/pick', true, false],
    ['onboarding/welcome', false, true],
    ['onboarding/log-in-password', false, true],
    ['language', true, true],
    ['nearby', true, true],
    ['join/[token]', true, true],
    ['help/[topic]', true, true],
    ['circle/[id]/index', true, true],
    ['recovery/index', true, true],
    ['+not-found', true, true],
    // A file that only begins like a declared name is not that screen.
    ['talking', true, true],
    ['accounts/index', true, true],
  ])('%s: signed in %s, signed out %s', (file, signedIn, signedOut) => {
    expect([isAllowed(file, 'signedIn'), isAllowed(file, 'signedOut')]).toEqual([signedIn, signedOut]);
    expect(isAllowed(file, 'loading')).toBe(false);
  });

  it('lands each status on the anchor of its first allowed screen', () => {
    expect(firstAllowedPath('signedIn')).toBe('/');
    expect(firstAllowedPath('signedOut')).toBe('/onboarding/welcome');
    expect(guardOf('onboarding/welcome')).toBe('signedOut');
  });
});
