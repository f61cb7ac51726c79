import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError.ts';
import { useKeyedActions } from './keyedActions.ts';

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('useKeyedActions', () => {
  it('ignores every press while one action runs, also a second press in the same tick', async () => {
    const { result } = renderHook(() => useKeyedActions());
    const gate = deferred<string>();
    const first = vi.fn(() => gate.promise);
    const second = vi.fn(() => Promise.resolve('other'));
    let run!: Promise<unknown>;
    let ignored!: Promise<unknown>;
    act(() => {
      run = result.current.run('join', first);
      ignored = result.current.run('leave', second);
    });
    expect(await ignored).toEqual({ ok: false });
    expect(result.current.busyKey).toBe('join');
    expect(result.current.isBusy('leave')).toBe(false);
    expect(result.current.isBusy()).toBe(true);
    await act(async () => {
      gate.resolve('done');
      await run;
    });
    expect(await run).toEqual({ ok: true, value: 'done' });
    expect(second).not.toHaveBeenCalled();
    expect(result.current.isBusy()).toBe(false);
  });

  it('keeps a failure under its own key, clears it at the key\'s next run and ignores a failed follow-up', async () => {
    const { result } = renderHook(() => useKeyedActions());
    await act(async () => {
      await result.current.run('member-7', () => Promise.reject(new ApiError('client', 'refused', { serverMessage: 'No', code: 'not_member' })));
    });
    expect(result.current.errorOf('member-7')).toBe('No (not_member)');
    expect(result.current.errorOf('join')).toBeNull();
    await act(async () => {
      await result.current.run('join', () => Promise.reject(new Error('plain')), { errorText: () => 'custom' });
    });
    expect(result.current.errorOf('join')).toBe('custom');
    expect(result.current.errorOf('member-7')).toBe('No (not_member)');
    let outcome: unknown;
    await act(async () => {
      outcome = await result.current.run('member-7', () => Promise.resolve(1), {
        followUp: () => Promise.reject(new Error('refresh failed')),
      });
    });
    expect(outcome).toEqual({ ok: true, value: 1 });
    expect(result.current.errorOf('member-7')).toBeNull();
  });
});
