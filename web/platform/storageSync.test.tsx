import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { bumpSync, bumpSyncNow, onSync, useSyncedRefresh, type SyncChannel } from './storage.ts';

let visibility: DocumentVisibilityState = 'visible';

function setVisibility(state: DocumentVisibilityState): void {
  visibility = state;
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(1_750_000_000_000);
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function mountRefresh(channel: SyncChannel = 'connections', enabled = true) {
  const refresh = vi.fn(() => Promise.resolve());
  const hook = renderHook(({ on }) => useSyncedRefresh(channel, refresh, on), { initialProps: { on: enabled } });
  return { refresh, hook };
}

describe('useSyncedRefresh', () => {
  it('refreshes once for bumps 1,000 ms apart and again 3,500 ms after the first', () => {
    const { refresh } = mountRefresh();
    bumpSync('connections');
    vi.advanceTimersByTime(1_000);
    bumpSync('connections');
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2_500);
    bumpSync('connections');
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it("runs a member's own ask inside the throttle's span, which an automatic bump skips", () => {
    const { refresh } = mountRefresh();
    bumpSync('connections');
    vi.advanceTimersByTime(500);
    bumpSyncNow('connections');
    expect(refresh).toHaveBeenCalledTimes(2);
    // The ask restarts the span for automatic triggers.
    vi.advanceTimersByTime(2_800);
    bumpSync('connections');
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it('refreshes when the page returns from hidden, under the same throttle', () => {
    const { refresh } = mountRefresh();
    setVisibility('hidden');
    expect(refresh).not.toHaveBeenCalled();
    setVisibility('visible');
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1_000);
    bumpSync('connections');
    setVisibility('hidden');
    setVisibility('visible');
    expect(refresh).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(2_000);
    setVisibility('hidden');
    setVisibility('visible');
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it('ignores a repeated visible report without a hidden one between', () => {
    const { refresh } = mountRefresh();
    setVisibility('visible');
    expect(refresh).not.toHaveBeenCalled();
  });

  it('listens only on its own channel and only while enabled, keeping its last refresh time', () => {
    const { refresh, hook } = mountRefresh('circles');
    bumpSync('connections');
    expect(refresh).not.toHaveBeenCalled();
    bumpSync('circles');
    hook.rerender({ on: false });
    vi.advanceTimersByTime(5_000);
    bumpSync('circles');
    setVisibility('hidden');
    setVisibility('visible');
    expect(refresh).toHaveBeenCalledTimes(1);
    hook.rerender({ on: true });
    vi.advanceTimersByTime(1);
    bumpSync('circles');
    expect(refresh).toHaveBeenCalledTimes(2);
    hook.unmount();
    vi.advanceTimersByTime(5_000);
    bumpSync('circles');
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it('calls the latest refresh and ignores a failed one', async () => {
    const first = vi.fn(() => Promise.resolve());
    const latest = vi.fn(() => Promise.reject(new Error('offline')));
    const hook = renderHook(({ fn }) => useSyncedRefresh('connections', fn, true), { initialProps: { fn: first } });
    hook.rerender({ fn: latest });
    await act(async () => bumpSync('connections'));
    expect(first).not.toHaveBeenCalled();
    expect(latest).toHaveBeenCalledTimes(1);
  });
});

describe('bumpSync', () => {
  it('runs the named channels in order, skipping a listener that throws', () => {
    const seen: string[] = [];
    const stops = [
      onSync('circles', () => seen.push('circles')),
      onSync('connections', () => {
        throw new Error('faulty');
      }),
      onSync('connections', () => seen.push('connections')),
    ];
    bumpSync('circles', 'connections');
    expect(seen).toEqual(['circles', 'connections']);
    for (const stop of stops) stop();
    bumpSync('circles', 'connections');
    expect(seen).toHaveLength(2);
  });

  it('runs the listeners registered when the bump began', () => {
    const late = vi.fn();
    const stops = [onSync('connections', () => stops.push(onSync('connections', late)))];
    bumpSync('connections');
    expect(late).not.toHaveBeenCalled();
    for (const stop of stops) stop();
  });
});
