import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api/apiError.ts';
import { usePhoneCode } from './usePhoneCode.ts';
import { deferred, type Deferred } from '../../test/deferred.ts';

const send = vi.hoisted(() => vi.fn());
vi.mock('../../api/account.ts', () => ({ sendTwoFactorCode: send }));

beforeEach(() => send.mockReset());

describe('the phone code row', () => {
  it('asks once while a code is on its way, and shows where it went', async () => {
    send.mockResolvedValue({ sentTo: '+49 151 ••• 67' });
    const { result } = renderHook(() => usePhoneCode('token-1'));
    await act(async () => {
      result.current.request('sms');
      result.current.request('whatsapp');
    });
    expect(send).toHaveBeenCalledTimes(1);
    expect(result.current).toMatchObject({ sent: true, sentTo: '+49 151 ••• 67', busy: null, error: null });
  });

  it.each([
    ['answers', (gate: Deferred<{ sentTo: string | null }>) => gate.resolve({ sentTo: '+1 old' })],
    ['fails', (gate: Deferred<{ sentTo: string | null }>) => gate.reject(new ApiError('client', 'refused', { serverMessage: 'Not yours' }))],
  ])('after a new sign-in, drops what the old request %s and asks again at once', async (_label, settle) => {
    const gate = deferred<{ sentTo: string | null }>();
    send.mockReturnValueOnce(gate.promise).mockResolvedValueOnce({ sentTo: '+1 new' });
    const { result, rerender } = renderHook(({ token }) => usePhoneCode(token), { initialProps: { token: 'token-1' } });
    act(() => result.current.request('sms'));
    expect(result.current.busy).toBe('sms');
    rerender({ token: 'token-2' });
    expect(result.current.busy).toBeNull();
    await act(async () => {
      settle(gate);
      await gate.promise.catch(() => undefined);
    });
    expect(result.current).toMatchObject({ sent: false, sentTo: null, error: null });
    await act(async () => {
      result.current.request('whatsapp');
    });
    expect(send).toHaveBeenLastCalledWith('token-2', 'whatsapp');
    expect(result.current).toMatchObject({ sent: true, sentTo: '+1 new', busy: null });
  });
});
