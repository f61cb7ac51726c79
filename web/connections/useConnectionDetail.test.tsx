import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Connection, ConnectionSharing } from '../api/connections.ts';
import { useConnectionDetail } from './useConnectionDetail.ts';

// The record's one fetch, answered when the test says.
const loads = vi.hoisted(() => ({ pending: [] as Array<(record: unknown) => void> }));
vi.mock('../state/auth.tsx', () => {
  const session = { token: 'token-of-ann', playerId: 'p-ann' };
  return { useAuth: () => session };
});
vi.mock('../i18n/index.ts', () => {
  const texts = { t: (key: string) => key };
  return { useTranslation: () => texts };
});
vi.mock('./connections.tsx', () => {
  const store = { items: [], load: () => new Promise((resolve) => loads.pending.push(resolve)) };
  return { useConnections: () => store };
});

const record = (sharing: ConnectionSharing) => ({ id: 'c-1', status: 'Accepted', tags: [], sharing }) as unknown as Connection;
const OFF: ConnectionSharing = { location: 'None', locationAnyIdentity: false };
const ROUGH: ConnectionSharing = { location: 'Approximate', locationAnyIdentity: false };

describe('useConnectionDetail', () => {
  it('never lets a record asked for before a sharing change landed undo it, and asks for the record again', async () => {
    const { result } = renderHook(() => useConnectionDetail('c-1', { withMeetings: false }));
    await waitFor(() => expect(loads.pending).toHaveLength(1));
    act(() => loads.pending.shift()?.(record(OFF)));
    await waitFor(() => expect(result.current.connection?.sharing).toEqual(OFF));

    // A reload is on its way with the sharing as it stood; the change lands before it answers.
    let reloading!: Promise<void>;
    act(() => {
      reloading = result.current.reload();
    });
    act(() => result.current.setSharing(ROUGH));
    await act(async () => {
      loads.pending.shift()?.(record(OFF));
      await Promise.resolve();
    });
    expect(result.current.connection?.sharing).toEqual(ROUGH);
    // Asked again: that answer, sent after the change, is the one that stands.
    await waitFor(() => expect(loads.pending).toHaveLength(1));
    await act(async () => {
      loads.pending.shift()?.(record(ROUGH));
      await reloading;
    });
    expect(result.current.connection?.sharing).toEqual(ROUGH);
  });
});
