import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PENDING_SPINNER_DELAY_MS, PendingScreen } from './PendingScreen.tsx';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
});
afterEach(() => {
  vi.useRealTimers();
});

const spinning = () => screen.queryByRole('progressbar') !== null;
const pass = (ms: number) => act(() => vi.advanceTimersByTime(ms));

describe('the pending screen', () => {
  it('stays plain through a fast load, and spins once the load takes longer', () => {
    const { unmount } = render(<PendingScreen />);
    pass(PENDING_SPINNER_DELAY_MS - 1);
    expect(spinning()).toBe(false);
    pass(1);
    expect(spinning()).toBe(true);
    unmount();
    pass(1_000);
  });

  it('keeps spinning when one pending screen gives way to the next, and starts plain on a new wait', () => {
    const { rerender, unmount } = render(<PendingScreen key="stores" />);
    pass(PENDING_SPINNER_DELAY_MS + 50);
    expect(spinning()).toBe(true);
    // The stores are in, the next screen's code is not: the same wait goes on without a gap.
    rerender(<PendingScreen key="screen" />);
    expect(spinning()).toBe(true);
    unmount();

    pass(1_000);
    render(<PendingScreen key="later" />);
    expect(spinning()).toBe(false);
    pass(PENDING_SPINNER_DELAY_MS);
    expect(spinning()).toBe(true);
  });
});
