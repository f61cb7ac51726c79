import type { TalkSdk } from './types.ts';

// True only in the end-to-end build, which has no service to reach; every other build drops
// the fake branch entirely.
declare const __OP_TALK_FAKES__: boolean;

let loading: Promise<TalkSdk> | null = null;

/** The talk adapter, fetched on first use; a failed fetch is tried again next time. */
export function loadTalkSdk(): Promise<TalkSdk> {
  if (!loading) {
    const started: Promise<TalkSdk> = __OP_TALK_FAKES__
      ? import('./fakeHarness.ts').then((m) => m.installFakeTalkSdk())
      : import('./streamSdk.tsx').then((m) => m.streamSdk);
    loading = started;
    started.catch(() => {
      if (loading === started) loading = null;
    });
  }
  return loading;
}
