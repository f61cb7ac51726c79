import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { onAppStateChange, useAppState } from './appState.ts';

let visibility: DocumentVisibilityState = 'visible';

function report(state: DocumentVisibilityState): void {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('app state', () => {
  it('is active unless the page is hidden, reporting changes only', () => {
    const seen: string[] = [];
    const stop = onAppStateChange((state) => seen.push(state));
    report('visible');
    report('hidden');
    report('hidden');
    report('visible');
    stop();
    report('hidden');
    expect(seen).toEqual(['background', 'active']);
  });

  it('re-renders useAppState on a change', () => {
    const { result } = renderHook(() => useAppState());
    expect(result.current).toBe('active');
    act(() => report('hidden'));
    expect(result.current).toBe('background');
  });
});
