import { describe, expect, it } from 'vitest';
import { startAddress } from './startAddress.ts';

describe('startAddress', () => {
  it.each([
    ['the tabs, nobody kept', '/', false, '/onboarding/welcome'],
    ['another signed-in screen, nobody kept', '/account', false, '/onboarding/welcome'],
    ['the tabs, a member kept: the sign-in start decides', '/', true, null],
    ['the tabs, the storage unreadable: the sign-in start decides', '/', null, null],
    ['a screen open to all', '/language', false, null],
    ['a signed-out screen', '/onboarding/log-in', false, null],
    ['an address no route names', '/no/such/screen', false, null],
  ])('%s', (_case, pathname, kept, expected) => {
    expect(startAddress(pathname, kept)).toBe(expected);
  });
});
