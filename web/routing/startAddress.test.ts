import { describe, expect, it } from 'vitest';
import { startAddress } from './startAddress.ts';

describe('startAddress', () => {
  it.each([
    ['the tabs, nobody kept', '/', 'none', '/onboarding/welcome'],
    ['another signed-in screen, nobody kept', '/account', 'none', '/onboarding/welcome'],
    // The shell opens the tabs: a start after a sign-in the backend ended shows the log-in that says so.
    ['the tabs, a sign-in the backend ended', '/', 'ended', '/onboarding/log-in'],
    ['the tabs, a member kept: the sign-in start decides', '/', 'member', null],
    ['the tabs, the storage unreadable: the sign-in start decides', '/', null, null],
    ['a screen open to all', '/language', 'none', null],
    ['a signed-out screen', '/onboarding/log-in', 'none', null],
    ['a signed-out screen after a sign-in the backend ended', '/onboarding/welcome', 'ended', null],
    ['an address no route names', '/no/such/screen', 'none', null],
  ] as const)('%s', (_case, pathname, kept, expected) => {
    expect(startAddress(pathname, kept)).toBe(expected);
  });
});
