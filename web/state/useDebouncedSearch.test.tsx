import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { deferred, type Deferred } from '../test/deferred.ts';
import { useDebouncedSearch, type SearchAnswer } from './useDebouncedSearch.ts';

const DELAY = 300;

type Step =
  | ['key', string | null]
  | ['wait', number]
  | ['answer', string, string]
  | ['fail', string]
  | ['clear'];

interface Call {
  key: string | null;
  answer: Deferred<string>;
  done: boolean;
  /** Aborted before its answer came (aborting a search that has answered changes nothing). */
  abortedInFlight: boolean;
}

/** The hook under a key the test changes, with every search held until the test answers it. */
function mount() {
  const calls: Call[] = [];
  const view = renderHook(
    ({ key }: { key: string | null }) =>
      useDebouncedSearch<string>({
        key,
        delayMs: DELAY,
        search: (signal) => {
          const call: Call = { key, answer: deferred<string>(), done: false, abortedInFlight: false };
          signal.addEventListener('abort', () => {
            if (!call.done) call.abortedInFlight = true;
          });
          calls.push(call);
          return call.answer.promise;
        },
      }),
    { initialProps: { key: null as string | null } },
  );
  const callFor = (key: string) => {
    const call = [...calls].reverse().find((c) => c.key === key);
    if (!call) throw new Error(`no search for ${key}`);
    return call;
  };
  // The hook's own handlers were attached first, so they have run once this one has.
  const answered = (call: Call) => call.answer.promise.then(
    () => undefined,
    () => undefined,
  );
  const step = async (s: Step) => {
    switch (s[0]) {
      case 'key':
        view.rerender({ key: s[1] });
        return;
      case 'wait':
        await act(() => vi.advanceTimersByTimeAsync(s[1]));
        return;
      case 'answer': {
        const call = callFor(s[1]);
        call.done = true;
        call.answer.resolve(s[2]);
        await act(() => answered(call));
        return;
      }
      case 'fail': {
        const call = callFor(s[1]);
        call.done = true;
        call.answer.reject(new Error('offline'));
        await act(() => answered(call));
        return;
      }
      case 'clear':
        act(() => view.result.current.clear());
        return;
    }
  };
  return { view, calls, step };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

interface Outcome {
  searched: Array<string | null>;
  aborted: Array<string | null>;
  answer: SearchAnswer<string> | null;
  searching: boolean;
}

describe('useDebouncedSearch', () => {
  it.each<[string, Step[], Outcome]>([
    [
      'waits the delay after the last change before searching',
      [['key', 'a'], ['wait', 200], ['key', 'ab'], ['wait', DELAY - 1]],
      { searched: [], aborted: [], answer: null, searching: false },
    ],
    [
      'searches only the key that stood the whole delay',
      [['key', 'a'], ['wait', 200], ['key', 'ab'], ['wait', DELAY], ['answer', 'ab', 'AB']],
      { searched: ['ab'], aborted: [], answer: { key: 'ab', value: 'AB' }, searching: false },
    ],
    [
      'aborts the search in flight on a change, and keeps the answer shown while the next one waits',
      [['key', 'a'], ['wait', DELAY], ['answer', 'a', 'A'], ['key', 'ab'], ['wait', DELAY], ['key', 'abc']],
      { searched: ['a', 'ab'], aborted: ['ab'], answer: { key: 'a', value: 'A' }, searching: true },
    ],
    [
      'takes nothing from an aborted search that answers late',
      [['key', 'a'], ['wait', DELAY], ['key', 'b'], ['answer', 'a', 'late']],
      { searched: ['a'], aborted: ['a'], answer: null, searching: true },
    ],
    [
      'shows the newer answer, not the late one of the search it replaced',
      [['key', 'a'], ['wait', DELAY], ['key', 'b'], ['wait', DELAY], ['answer', 'b', 'B'], ['answer', 'a', 'late']],
      { searched: ['a', 'b'], aborted: ['a'], answer: { key: 'b', value: 'B' }, searching: false },
    ],
    [
      'leaves the answer as it was when a search fails',
      [['key', 'a'], ['wait', DELAY], ['answer', 'a', 'A'], ['key', 'ab'], ['wait', DELAY], ['fail', 'ab']],
      { searched: ['a', 'ab'], aborted: [], answer: { key: 'a', value: 'A' }, searching: false },
    ],
    [
      'drops the answer when there is nothing to search',
      [['key', 'a'], ['wait', DELAY], ['answer', 'a', 'A'], ['key', null], ['wait', 0]],
      { searched: ['a'], aborted: [], answer: null, searching: false },
    ],
    [
      'aborts the search in flight when there is nothing to search any more',
      [['key', 'a'], ['wait', DELAY], ['key', null], ['wait', 0], ['answer', 'a', 'late']],
      { searched: ['a'], aborted: ['a'], answer: null, searching: false },
    ],
    [
      'a clear aborts the search in flight and drops the answer',
      [['key', 'a'], ['wait', DELAY], ['answer', 'a', 'A'], ['key', 'ab'], ['wait', DELAY], ['clear'], ['answer', 'ab', 'late']],
      { searched: ['a', 'ab'], aborted: ['ab'], answer: null, searching: false },
    ],
    [
      'a clear before the delay is over keeps the waiting search from running',
      [['key', 'a'], ['wait', 100], ['clear'], ['wait', DELAY]],
      { searched: [], aborted: [], answer: null, searching: false },
    ],
  ])('%s', async (_case, steps, outcome) => {
    const { view, calls, step } = mount();
    for (const s of steps) await step(s);
    expect({
      searched: calls.map((c) => c.key),
      aborted: calls.filter((c) => c.abortedInFlight).map((c) => c.key),
      answer: view.result.current.answer,
      searching: view.result.current.searching,
    }).toEqual(outcome);
  });

  it('settles on the answer for the key as it stands: the shown one, or its waiting search started at once', async () => {
    const { view, calls, step } = mount();
    expect(await view.result.current.settle()).toBeNull();

    await step(['key', 'a']);
    let settled!: Promise<string | null>;
    act(() => {
      settled = view.result.current.settle();
    });
    // Started without waiting out the delay.
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(calls.map((c) => c.key)).toEqual(['a']);
    await step(['answer', 'a', 'A']);
    expect(await settled).toBe('A');
    // The answer shown is for this key: no second search.
    expect(await view.result.current.settle()).toBe('A');
    await step(['wait', DELAY]);
    expect(calls).toHaveLength(1);

    // A failed search settles on nothing, and so does one whose key changed on the way.
    await step(['key', 'b']);
    act(() => {
      settled = view.result.current.settle();
    });
    await step(['fail', 'b']);
    expect(await settled).toBeNull();
    await step(['key', 'c']);
    act(() => {
      settled = view.result.current.settle();
    });
    await step(['key', 'd']);
    await step(['answer', 'c', 'C']);
    expect(await settled).toBeNull();
  });
});
