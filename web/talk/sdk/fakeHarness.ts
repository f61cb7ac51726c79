import { createFakeTalkSdk, type FakeTalkSdk } from './fakeSdk.tsx';

declare global {
  interface Window {
    /** The end-to-end build's stand-in service, for the tests to ring calls and post messages. */
    __opTalkFakes?: FakeTalkSdk;
  }
}

export function installFakeTalkSdk(): FakeTalkSdk {
  window.__opTalkFakes ??= createFakeTalkSdk();
  return window.__opTalkFakes;
}
