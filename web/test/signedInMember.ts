// Test support only: a new member of the test backend, signed in to the social stores for
// every test of a file, with a fresh fake storage; signed out again after each test.
import { afterEach, beforeEach, vi } from 'vitest';
import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import type { RunningTestBackend, TestPlayer } from './testBackend.ts';
import { signIn } from './testSocialSession.ts';
import { installFakeStorage } from './testStorage.ts';

export interface SignedInMember {
  player: TestPlayer;
  /** The member's own account scope; a test may point it elsewhere for the rest of that test. */
  scope: OrvantanceScope;
}

/** Call after `useTestBackend`, so the backend is reset before the member is made. */
export function useSignedInMember(backend: RunningTestBackend, identityId?: string): SignedInMember {
  const member = {} as SignedInMember;
  beforeEach(async () => {
    installFakeStorage();
    member.player = await backend.createPlayer({ nickname: 'Rosa' });
    signIn(member.player, identityId);
    member.scope = { scopeKind: 'Member', scopeId: member.player.playerId };
  });
  afterEach(() => {
    signIn(null);
    vi.unstubAllGlobals();
  });
  return member;
}
