import { useEffect, useRef } from 'react';
import { currentSessionEra } from './sessionEra.ts';

/*
 * Late answers: a request's answer may land after the member logged out, switched identity,
 * scope or screen, or after a newer request for the same thing has already answered. Every
 * store and screen drops such answers through these tickets instead of comparing numbers of
 * its own.
 */

export { currentSessionEra, endSessionEra, isRetiredToken, liveToken, retireToken } from './sessionEra.ts';

export interface FencedRead {
  /** A write of the store has landed since the read was sent: its answer may predate the write. */
  readonly overtaken: boolean;
}

/**
 * Orders a store's reads after its writes. A read (a list, a record) sent before one of the
 * store's writes landed may answer with what stood before the write; such an answer never
 * replaces the write's result: the store reads again instead (see `readAfterWrites`).
 */
export class WriteFence {
  private landed = 0;

  /** A write's answer has been applied. */
  wrote(): void {
    this.landed += 1;
  }

  /** Taken when a read is sent. */
  read(): FencedRead {
    const at = this.landed;
    const fence = this;
    return {
      get overtaken() {
        return fence.landed !== at;
      },
    };
  }
}

/** How often a read is sent in all while writes overtake it, before its last answer is given as overtaken. */
export const READS_AFTER_WRITES = 3;

export interface FencedAnswer<T> {
  answer: T;
  /**
   * Writes kept landing through every read: the answer may show what stood before one of them.
   * A store that shows something already keeps what the writes made; one that shows nothing
   * yet (a first load) shows the answer with the writes' results made on it, never nothing.
   */
  overtaken: boolean;
}

/**
 * Runs a read until an answer comes that no write of the store overtook, sending it again
 * when one did, at most `READS_AFTER_WRITES` times in all; gives the last answer, and whether
 * writes overtook even that one.
 */
export async function readAfterWrites<T>(fence: WriteFence, read: () => Promise<T>): Promise<FencedAnswer<T>> {
  for (let attempt = 1; ; attempt += 1) {
    const sent = fence.read();
    const answer = await read();
    if (!sent.overtaken || attempt >= READS_AFTER_WRITES) return { answer, overtaken: sent.overtaken };
  }
}

/**
 * Calls of one key (a record, a scope) that overlapped may be answered in another order than
 * the backend took them in, so the last answer shown need not be what it holds. Each call is
 * told when it is sent and when it has answered (or failed); the last of calls that overlapped
 * says that the key is to be read again.
 */
export class OverlappingCalls<K> {
  private readonly open = new Map<K, { calls: number; crossed: boolean }>();

  sent(key: K): void {
    const calls = this.open.get(key);
    if (calls) {
      calls.calls += 1;
      calls.crossed = true;
    } else this.open.set(key, { calls: 1, crossed: false });
  }

  /** True when this was the last of calls of the key that overlapped: read it again. */
  settled(key: K): boolean {
    const calls = this.open.get(key);
    if (!calls) return false;
    calls.calls -= 1;
    if (calls.calls > 0) return false;
    this.open.delete(key);
    return calls.crossed;
  }
}

export interface AnswerTicket {
  /** Neither the guard nor the sign-in session was reset since the ticket was taken. */
  readonly live: boolean;
  /** Live, and no ticket was taken from the guard after this one. */
  readonly latest: boolean;
  /**
   * Live, and no ticket taken after this one has been applied yet. Returns whether the
   * answer may be shown, and when it may, marks it as the newest one shown, so an older
   * request's answer that lands later is refused.
   */
  apply(): boolean;
  /**
   * What `apply` would answer, without marking anything: for a failure, which may be shown
   * while no newer answer is, yet must not keep an older success from landing after it.
   */
  readonly applicable: boolean;
}

export class AnswerGuard {
  private era = 0;
  private taken = 0;
  private applied = 0;

  /** Call when a request is sent; check the ticket before its answer changes anything. */
  take(): AnswerTicket {
    const era = this.era;
    const session = currentSessionEra();
    const number = ++this.taken;
    const guard = this;
    const live = (): boolean => guard.era === era && currentSessionEra() === session;
    return {
      get live() {
        return live();
      },
      get latest() {
        return live() && guard.taken === number;
      },
      apply() {
        if (!live() || number < guard.applied) return false;
        guard.applied = number;
        return true;
      },
      get applicable() {
        return live() && number >= guard.applied;
      },
    };
  }

  /** Every ticket taken so far goes stale (a change of player, identity, scope or target). */
  reset(): void {
    this.era += 1;
  }
}

/** One guard per key (a scope, a record id), each with its own order of answers. */
export class KeyedAnswerGuard<K> {
  private readonly guards = new Map<K, AnswerGuard>();

  take(key: K): AnswerTicket {
    let guard = this.guards.get(key);
    if (!guard) {
      guard = new AnswerGuard();
      this.guards.set(key, guard);
    }
    return guard.take();
  }

  /** Every ticket of every key goes stale. */
  reset(): void {
    for (const guard of this.guards.values()) guard.reset();
    this.guards.clear();
  }
}

function sameValues(a: readonly unknown[], b: readonly unknown[]): boolean {
  return a.length === b.length && a.every((value, i) => Object.is(value, b[i]));
}

/**
 * A guard for a component: reset at once (during the render that sees the change) whenever
 * one of `scope` changes (the player, identity, record id ...) and when the component
 * unmounts, so no answer begun before can change what is shown afterwards.
 */
export function useAnswerGuard(...scope: unknown[]): AnswerGuard {
  const guard = useRef<AnswerGuard | null>(null);
  guard.current ??= new AnswerGuard();
  const seen = useRef<readonly unknown[]>(scope);
  if (!sameValues(seen.current, scope)) {
    seen.current = scope;
    guard.current.reset();
  }
  useEffect(() => {
    const held = guard.current;
    return () => held?.reset();
  }, []);
  return guard.current;
}
