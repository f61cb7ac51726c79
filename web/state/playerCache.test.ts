import { describe, expect, it } from 'vitest';
import { endSessionEra } from './answerGuard.ts';
import { createPlayerCache } from './playerCache.ts';

describe('a player cache', () => {
  it('serves only the member of the sign-in session that filled it, and drops it for anyone else', () => {
    const cache = createPlayerCache<string>();
    cache.set('ann', 'list', 'Ann’s list');
    expect(cache.get('ann', 'list')).toBe('Ann’s list');
    expect(cache.get(null, 'list')).toBeUndefined();
    // Asked for by nobody, the cache is dropped: Ann does not get it back either.
    expect(cache.get('ann', 'list')).toBeUndefined();

    cache.set('ann', 'list', 'Ann’s list');
    expect(cache.get('bo', 'list')).toBeUndefined();
    expect(cache.get('ann', 'list')).toBeUndefined();

    cache.set('ann', 'list', 'Ann’s list');
    endSessionEra();
    expect(cache.get('ann', 'list')).toBeUndefined();
    cache.set(null, 'list', 'nobody’s');
    expect(cache.get(null, 'list')).toBeUndefined();
  });
});
