import { describe, expect, it } from 'vitest';
import { startAddress } from './startAddress.ts';

const keeps = (answer: boolean) => () => Promise.resolve(answer);

describe('startAddress', () => {
  it.each([
    ['the tabs, nobody kept', '/', false, '/onboarding/welcome'],
    ['another signed-in screen, nobody kept', '/account', false, '/onboarding/welcome'],
    ['the tabs, a member kept: the sign-in start decides', '/', true, null],
    ['a screen open to all', '/language', false, null],
    ['a signed-out screen', '/onboarding/log-in', false, null],
    ['an address no route names', '/no/such/screen', false, null],
  ])('%s', async (_case, pathname, kept, expected) => {
    expect(await startAddress(pathname, keeps(kept))).toBe(expected);
  });

  it('stays where it was opened when the storage cannot be read', async () => {
    expect(await startAddress('/', () => Promise.reject(new Error('store locked')))).toBeNull();
  });
});
