import { afterEach, describe, expect, it, vi } from 'vitest';
import { RESTART_WARNING, restartForDirection } from './welcome.tsx';
import { shownBond, welcomeLayout } from './welcomeLayout.ts';

describe('welcomeLayout', () => {
  it.each([
    // width, height → wide, title scale, subtitle scale
    [1400, 1000, true, 1, 1],
    [1399, 1000, false, 1, 1],
    [800, 1200, false, 1, 1],
    [1180, 820, true, 1, 1],
    [1400, 600, true, 600 / 3 / 228, 0.877193],
    [1400, 400, true, 0.62, 0.85],
    [1400, 0, false, 1, 1],
  ])('%s x %s: wide %s, title %s, subtitle %s', (width, height, wide, title, subtitle) => {
    const layout = welcomeLayout(width, height);
    expect(layout.wide).toBe(wide);
    expect(layout.titleScale).toBeCloseTo(title, 5);
    expect(layout.subtitleScale).toBeCloseTo(subtitle, 5);
  });
});

describe('shownBond', () => {
  it.each([
    [null, 1.004, 1.004],
    [1, 1.019, 1],
    [1, 1.02, 1.02],
    [1, 0.98, 0.98],
    [1.2, 1.21, 1.2],
  ])('showing %s, live %s: shows %s', (shown, live, next) => {
    expect(shownBond(shown, live)).toBe(next);
  });
});

describe('restartForDirection', () => {
  afterEach(() => vi.restoreAllMocks());

  it('warns when the page cannot reload, instead of failing the pick', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    restartForDirection(() => {
      throw new Error('reload refused');
    });
    expect(warn).toHaveBeenCalledWith(RESTART_WARNING, expect.any(Error));
    expect(RESTART_WARNING.startsWith('[i18n] Layout direction changed but the app could not restart itself.')).toBe(true);
  });
});
