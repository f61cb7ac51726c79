import { describe, expect, it } from 'vitest';
import type { VerificationRecord } from '../api/verification.ts';
import type { Identity } from '../state/identityState.ts';
import { chosenIdentityId, eligibleIdentities, failureReasonKey, providerPage, startableIdentity } from './verifyRules.ts';

const identity = (id: string, extra: Partial<Identity> = {}): Identity => ({ id, name: id, imageUrl: null, isDefault: false, createdAt: 0, ...extra });
const own = identity('own', { imageUrl: 'https://pictures.test/own.jpg' });
const bare = identity('bare');
const shared = identity('shared', { shared: true, imageUrl: 'https://pictures.test/s.jpg' });
const local = identity('local-abcd1234', { imageUrl: 'https://pictures.test/l.jpg' });
const record = (identityId: string | null): VerificationRecord => ({
  status: 'failed',
  identityId,
  verifiedIdentityId: null,
  failureReason: null,
  blocked: null,
  attemptsLeft: 2,
});

describe('the identity to verify', () => {
  it('is never a shared or placeholder identity', () => {
    expect(eligibleIdentities([own, shared, local, bare]).map((i) => i.id)).toEqual(['own', 'bare']);
  });

  it.each([
    ['the pick', 'bare', record('own'), own, 'bare'],
    ['the record', null, record('bare'), own, 'bare'],
    ['the selected identity', null, record(null), bare, 'bare'],
    ['the first eligible', null, null, null, 'own'],
  ])('prefers %s', (_case, picked, held, selected, expected) => {
    expect(chosenIdentityId(picked, held, selected, [own, bare])).toBe(expected);
  });

  it('can be started only for an eligible identity with a picture', () => {
    expect(startableIdentity('own', [own, bare])).toBe(own);
    expect(startableIdentity('bare', [own, bare])).toBeNull();
    expect(startableIdentity('shared', [own, bare])).toBeNull();
  });

  it.each([
    ['face', 'app.account.verification.failedFace'],
    ['liveness', 'app.account.verification.failedLiveness'],
    ['document', 'app.account.verification.failedDocument'],
    ['blurry', 'app.account.verification.failedOther'],
    // Names every object has are no reasons of ours.
    ['constructor', 'app.account.verification.failedOther'],
    ['__proto__', 'app.account.verification.failedOther'],
    ['toString', 'app.account.verification.failedOther'],
    [null, 'app.account.verification.failedOther'],
  ])('names the failure reason %s', (reason, key) => {
    expect(failureReasonKey(reason)).toBe(key);
  });
});

describe('the provider page', () => {
  it.each([
    ['https://verify.example/session/1', 'https://verify.example/session/1'],
    ['http://verify.example/session/1', null],
    ['javascript:alert(1)', null],
    ['file:///etc/passwd', null],
    ['/session/1', null],
    ['https://', null],
    [null, null],
  ])('%s opens as %s', (url, opened) => {
    expect(providerPage(url)).toBe(opened);
  });
});
