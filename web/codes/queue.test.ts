import { describe, expect, it } from 'vitest';
import { newScanEntry, queuedBatch, withAccepted, withResults, type ScanEntry } from './queue.ts';
import { verifiedBarcode } from '../test/testBarcode.ts';

const code = (id: string) => verifiedBarcode(id);

const at = (second: number) => new Date(Date.UTC(2026, 0, 1, 0, 0, second));
const ok = { status: 'ok', code: null, error: null, connectionId: 'c', circleId: null };

describe('the code queue', () => {
  it('resolves only the acceptance that was sent, and never keeps an answer that reads as still waiting', () => {
    const sent = [newScanEntry(code('a'), 'me', at(1)), newScanEntry(code('b'), 'me', at(2))];
    let queue: ScanEntry[] = [...sent].reverse();
    const batch = queuedBatch(queue, 'identity');
    // While the batch is out, code a is accepted again, as another identity.
    queue = withAccepted(queue, newScanEntry(code('a'), 'me-too', at(3)));
    queue = withResults(queue, batch, [{ ...ok, status: 'queued' }, ok], '2026-01-01T00:00:09.000Z');
    expect(queue.map((e) => [e.id, e.identityId, e.status])).toEqual([
      ['a', 'me-too', 'queued'],
      ['b', 'me', 'failed'],
    ]);
  });
});
