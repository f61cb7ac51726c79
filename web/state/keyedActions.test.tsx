import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError.ts';
import { endSessionEra } from './answerGuard.ts';
import { useKeyedActions, type KeyedActionsOptions } from './keyedActions.ts';
import { deferred } from '../test/deferred.ts';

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

  it('with one failure at a time, a run clears every failure and only the last stands at its key', async () => {
    const { result } = renderHook(() => useKeyedActions({ errors: 'last', errorText: () => 'failed' }));
    await act(async () => {
      await result.current.run('country', () => Promise.reject(new Error('no')));
    });
    expect(result.current.errorWhere((key) => key === 'country' || key === 'birth')).toBe('failed');
    await act(async () => {
      await result.current.run('newsletter', () => Promise.resolve());
    });
    expect(result.current.errorOf('country')).toBeNull();
    act(() => result.current.fail('members', 'not loaded'));
    await act(async () => {
      await result.current.run('name', () => Promise.reject(new Error('no')));
    });
    expect(result.current.errorOf('members')).toBeNull();
    expect(result.current.errorWhere(() => true)).toBe('failed');
    act(() => result.current.fail('members', 'not loaded'));
    expect(result.current.errorOf('name')).toBeNull();
    expect(result.current.errorOf('members')).toBe('not loaded');
  });

  it('keeps a code apart when the failure text says so, and gives the cues of the outcome', async () => {
    const onSucceeded = vi.fn();
    const onFailed = vi.fn();
    const { result } = renderHook(() =>
      useKeyedActions({ errorText: () => ({ text: 'Could not verify', code: 'bad_code' }), onSucceeded, onFailed }),
    );
    await act(async () => {
      await result.current.run('verify', () => Promise.reject(new Error('no')));
    });
    expect(result.current.failureAt('verify')).toEqual({ text: 'Could not verify', code: 'bad_code' });
    expect(result.current.errorOf('verify')).toBe('Could not verify');
    expect([onSucceeded.mock.calls.length, onFailed.mock.calls.length]).toEqual([0, 1]);
    await act(async () => {
      await result.current.run('verify', () => Promise.resolve());
    });
    expect([onSucceeded.mock.calls.length, onFailed.mock.calls.length]).toEqual([1, 1]);
  });

  it.each([
    ['the scope changes', (rerender: (options: KeyedActionsOptions) => void) => rerender({ scope: ['token-2'] })],
    ['the sign-in session ends', () => endSessionEra()],
  ])('drops a late answer when %s, and is free for a new run at once', async (_label, end) => {
    const onFailed = vi.fn();
    const { result, rerender } = renderHook((options: KeyedActionsOptions) => useKeyedActions(options), {
      initialProps: { scope: ['token-1'], onFailed } as KeyedActionsOptions,
    });
    const gate = deferred<string>();
    let late!: Promise<unknown>;
    act(() => {
      late = result.current.run('sms', () => gate.promise);
    });
    expect(result.current.isBusy('sms')).toBe(true);
    act(() => end((options) => rerender({ ...options, onFailed })));
    await act(async () => {
      gate.reject(new ApiError('client', 'refused', { serverMessage: 'Not for you' }));
      await late;
    });
    expect(await late).toEqual({ ok: false });
    expect(result.current.errorOf('sms')).toBeNull();
    expect(result.current.isBusy()).toBe(false);
    expect(onFailed).not.toHaveBeenCalled();
    let next: unknown;
    await act(async () => {
      next = await result.current.run('sms', () => Promise.resolve('sent'));
    });
    expect(next).toEqual({ ok: true, value: 'sent' });
  });

  it('starts over on reset: the run in flight lands nowhere, and a new one may start while it is out', async () => {
    const { result } = renderHook(() => useKeyedActions());
    const gate = deferred<string>();
    let first!: Promise<unknown>;
    act(() => {
      first = result.current.run('sms', () => gate.promise);
      result.current.fail('check', 'wrong code');
    });
    act(() => result.current.reset());
    expect(result.current.isBusy()).toBe(false);
    expect(result.current.errorOf('check')).toBeNull();
    const second = deferred<string>();
    let again!: Promise<unknown>;
    act(() => {
      again = result.current.run('whatsapp', () => second.promise);
    });
    await act(async () => {
      gate.resolve('old');
      await first;
    });
    expect(await first).toEqual({ ok: false });
    expect(result.current.isBusy('whatsapp')).toBe(true);
    await act(async () => {
      second.resolve('new');
      await again;
    });
    expect(await again).toEqual({ ok: true, value: 'new' });
    expect(result.current.isBusy()).toBe(false);
  });
});
