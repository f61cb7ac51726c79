import { describe, expect, it } from 'vitest';
import { AnswerGuard, endSessionEra, KeyedAnswerGuard, readAfterWrites, READS_AFTER_WRITES, WriteFence } from './answerGuard.ts';

describe('AnswerGuard', () => {
  it('applies answers in any order of arrival but never an older one after a newer', () => {
    const guard = new AnswerGuard();
    const first = guard.take();
    const second = guard.take();
    const third = guard.take();
    expect(second.apply()).toBe(true);
    // Sent before the answer already shown: refused.
    expect(first.apply()).toBe(false);
    expect(third.apply()).toBe(true);
    expect(first.latest).toBe(false);
    expect(third.latest).toBe(true);
  });

  it('tells whether an answer may be shown without marking it shown', () => {
    const guard = new AnswerGuard();
    const older = guard.take();
    const newer = guard.take();
    expect(newer.applicable).toBe(true);
    // A failure of the newer request shows, and the older answer may still land after it.
    expect(older.apply()).toBe(true);
    expect(newer.apply()).toBe(true);
    expect(older.applicable).toBe(false);
  });

  it('drops every ticket taken before a reset, and keeps the new ones', () => {
    const guard = new AnswerGuard();
    const before = guard.take();
    guard.reset();
    const after = guard.take();
    expect(before.live).toBe(false);
    expect(before.apply()).toBe(false);
    expect(after.apply()).toBe(true);
  });

  it('drops every guard\'s tickets when the sign-in session ends', () => {
    const one = new AnswerGuard();
    const other = new KeyedAnswerGuard<string>();
    const a = one.take();
    const b = other.take('scope');
    endSessionEra();
    expect(a.apply()).toBe(false);
    expect(b.apply()).toBe(false);
    expect(one.take().apply()).toBe(true);
  });

  it('orders answers per key only', () => {
    const guard = new KeyedAnswerGuard<string>();
    const oldA = guard.take('a');
    const newA = guard.take('a');
    const b = guard.take('b');
    expect(newA.apply()).toBe(true);
    expect(b.apply()).toBe(true);
    expect(oldA.apply()).toBe(false);
  });
});

describe('readAfterWrites', () => {
  it('reads again while writes land during a read, and gives the last answer as overtaken when they keep landing', async () => {
    const fence = new WriteFence();
    let reads = 0;
    // A write lands while each of the first two reads is on its way.
    const answer = await readAfterWrites(fence, async () => {
      reads += 1;
      if (reads <= 2) fence.wrote();
      return `list ${reads}`;
    });
    expect([answer, reads]).toEqual([{ answer: 'list 3', overtaken: false }, 3]);

    reads = 0;
    const never = await readAfterWrites(fence, async () => {
      reads += 1;
      fence.wrote();
      return `list ${reads}`;
    });
    // The last answer, for a store that shows nothing yet to show with the writes made on it.
    expect([never, reads]).toEqual([{ answer: `list ${READS_AFTER_WRITES}`, overtaken: true }, READS_AFTER_WRITES]);
  });
});
