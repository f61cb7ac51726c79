import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Circle } from '../api/circles.ts';
import { useCircleRecord } from './useCircleRecord.ts';

// The record's fetch, answered when the test says; the list does not hold the circle.
const loads = vi.hoisted(() => ({ pending: [] as Array<(record: unknown) => void> }));
vi.mock('../state/auth.tsx', () => {
  const session = { token: 'token-of-ann', playerId: 'p-ann', status: 'signedIn' };
  return { useAuth: () => session };
});
vi.mock('./circles.tsx', () => {
  const store = { items: [], load: () => new Promise((resolve) => loads.pending.push(resolve)) };
  return { useCircles: () => store };
});

const named = (name: string) => ({ id: 'circle-1', name }) as unknown as Circle;

describe('useCircleRecord', () => {
  it('never lets a fetch sent before an action answered undo the circle the action answered with', async () => {
    const { result } = renderHook(() => useCircleRecord('circle-1'));
    await waitFor(() => expect(loads.pending).toHaveLength(1));
    // The action (a rename, say) answers first; the fetch sent before it lands after.
    act(() => result.current.take(named('Rowers of the Lake')));
    await act(async () => {
      loads.pending.shift()?.(named('Rowers'));
      await Promise.resolve();
    });
    expect(result.current.circle?.name).toBe('Rowers of the Lake');
  });
});
