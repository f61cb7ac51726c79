import { describe, expect, it } from 'vitest';
import { toLinkPreview, type LinkPreview, type RedemptionResult } from '../../api/links.ts';
import { t } from '../../i18n/index.ts';
import type { Identity } from '../../state/identity.tsx';
import {
  actingIdentity,
  appLinkUrl,
  canActAs,
  failureKey,
  inviteBody,
  joinedOf,
  joinedPath,
  joinedTitle,
  redemptionFailureText,
  storeListingUrl,
  visitorPlatform,
} from './invitation.ts';

const identity = (id: string): Identity => ({ id, name: id, imageUrl: null, isDefault: false, createdAt: 0 });
const REAL = identity('id-real');
const OTHER = identity('id-other');
const LOCAL = identity('local-abc12345');

const TOKEN = 'Abcdefghij_klmnop-123';

const preview = (fields: Partial<LinkPreview> = {}): LinkPreview => ({
  target: 'identity',
  name: 'Mira',
  imageUrl: null,
  identityId: null,
  circleName: null,
  circleType: null,
  circleMemberCount: null,
  ...fields,
});

const result = (fields: Partial<RedemptionResult> = {}): RedemptionResult => ({
  status: 'ok',
  code: null,
  error: null,
  name: null,
  circleId: null,
  connectionId: null,
  ...fields,
});

describe('the identity to accept as', () => {
  it.each([
    ['nothing chosen: the selected one', null, [REAL, OTHER], REAL, REAL],
    ['a chosen real identity', 'id-other', [REAL, OTHER], REAL, OTHER],
    ['a chosen placeholder: the selected one', LOCAL.id, [LOCAL, REAL], REAL, REAL],
    ['a chosen id that is gone: the selected one', 'id-deleted', [REAL], REAL, REAL],
    ['nothing chosen and nothing selected', null, [], null, null],
  ])('%s', (_label, chosen, list, selected, expected) => {
    expect(actingIdentity(chosen, list, selected)).toBe(expected);
  });

  it('cannot act as a placeholder, chosen or selected', () => {
    expect(canActAs(actingIdentity(LOCAL.id, [LOCAL], LOCAL))).toBe(false);
    expect(canActAs(null)).toBe(false);
    expect(canActAs(REAL)).toBe(true);
  });
});

describe('the text of a failed redemption', () => {
  it.each([
    ['a code with its own text', { code: 'connection_self', error: 'nope' }, 'That was your own code.'],
    ['another known code', { code: 'circle_not_found', error: null }, 'Did not take: that circle no longer exists.'],
    ['no code: the text of "other"', { code: null, error: 'ignored' }, 'Did not take. Try scanning again.'],
    ['an unknown code: the server words', { code: 'link_expired', error: 'That link ran out.' }, 'That link ran out.'],
    ['an unknown code without words', { code: 'link_expired', error: null }, 'Something went wrong. Please try again.'],
    ['a code that would walk the tables', { code: 'status', error: null }, 'Something went wrong. Please try again.'],
    ['a code of another shape', { code: '../other', error: 'Odd.' }, 'Odd.'],
  ])('%s', (_label, fields, text) => {
    expect(redemptionFailureText(fields, t)).toBe(text);
  });

  it('reads a backend code as a key of the tables only in its own shape', () => {
    expect(failureKey('barcode_target_mismatch')).toBe('app.barcodes.failed.barcodeTargetMismatch');
    expect(failureKey('a.b')).toBeNull();
    expect(failureKey('Other')).toBeNull();
  });
});

describe('after a redemption', () => {
  it.each([
    ['a circle joined', result({ circleId: 'c 1', name: 'Rowers' }), preview({ target: 'circle', circleName: 'Old' }), 'You are in Rowers', '/circle/c%201'],
    ['a circle without a name in the answer', result({ circleId: 'c1' }), preview({ target: 'circle', circleName: 'Rowers' }), 'You are in Rowers', '/circle/c1'],
    ['a circle with an empty name in the answer', result({ circleId: 'c1', name: '' }), preview({ target: 'circle', circleName: 'Rowers' }), 'You are in Rowers', '/circle/c1'],
    ['a circle named nowhere', result({ circleId: 'c1' }), preview({ target: 'circle' }), 'Joined', '/circle/c1'],
    ['a connection named nowhere', result({ connectionId: 'k1' }), preview({ name: '' }), 'Connected', '/connection/k1'],
    ['a circle already in', result({ status: 'already', circleId: 'c1' }), preview({ target: 'circle' }), 'Already in the circle', '/circle/c1'],
    ['a connection made', result({ connectionId: 'k1' }), preview(), 'Connected with Mira', '/connection/k1'],
    ['a connection already there', result({ status: 'already', connectionId: 'k1' }), preview(), 'Already connected', '/connection/k1'],
    ['no id: home', result({ circleId: 'c1' }), preview(), 'Connected with Mira', '/'],
    ['a dot-segment id: home', result({ circleId: '..', name: 'Rowers' }), preview({ target: 'circle' }), 'You are in Rowers', '/'],
    ['an id with a slash, one segment', result({ connectionId: 'k/1?x#y' }), preview(), 'Connected with Mira', '/connection/k%2F1%3Fx%23y'],
  ])('%s', (_label, answer, shown, title, path) => {
    const joined = joinedOf(answer, shown);
    expect(joinedTitle(joined, t)).toBe(title);
    expect(joinedPath(joined, '/')).toBe(path);
  });
});

describe('the invitation text', () => {
  it.each([
    ['an identity link', preview(), 'Mira invited you to connect.'],
    ['a circle link', preview({ target: 'circle', circleType: 'Family', circleMemberCount: 4 }), 'Mira invited you to a Family of 4 people.'],
    ['a type whose label is not its name', preview({ target: 'circle', circleType: 'FriendGroup', circleMemberCount: 3 }), 'Mira invited you to a Friends of 3 people.'],
    ['a type of the backend alone', preview({ target: 'circle', circleType: 'ReligiousGroup', circleMemberCount: 3 }), 'Mira invited you to a Faith community of 3 people.'],
    // Without an inviter or a kind of circle to name, the body is left out rather than shown with a hole.
    ['a circle link without type or count', preview({ target: 'circle' }), null],
    ['an identity link without a name', preview({ name: '' }), null],
    ['a circle link without a name', preview({ target: 'circle', name: '', circleType: 'Family', circleMemberCount: 4 }), null],
    ['a type whose text differs from its name', preview({ target: 'circle', circleType: 'FriendGroup', circleMemberCount: 3 }), 'Mira invited you to a Friends of 3 people.'],
    ['a type this client has no text for', preview({ target: 'circle', circleType: 'Guild', circleMemberCount: 2 }), 'Mira invited you to a Guild of 2 people.'],
    ['a type that is no type', preview({ target: 'circle', circleType: 'a.b', circleMemberCount: 2 }), null],
  ])('%s', (_label, shown, text) => {
    expect(inviteBody(shown, t)).toBe(text);
  });

  // A count the answer does not give is no count of 0: the line then names none.
  it.each([
    ['a count', { circleMemberCount: 4 }, 'Mira invited you to a Family of 4 people.'],
    ['a count of one', { circleMemberCount: 1 }, 'Mira invited you to a Family of 1 person.'],
    ['no count', {}, 'Invited by Mira to a Family'],
    ['a count that is null', { circleMemberCount: null }, 'Invited by Mira to a Family'],
    ['a count that is a text', { circleMemberCount: '4' }, 'Invited by Mira to a Family'],
    ['a count that is a record', { circleMemberCount: { n: 4 } }, 'Invited by Mira to a Family'],
  ])('a circle link answered with %s', (_label, fields, text) => {
    expect(inviteBody(toLinkPreview({ target: 'circle', name: 'Mira', circleType: 'Family', ...fields }), t)).toBe(text);
  });
});

describe('leaving for the phone app', () => {
  it.each([
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'ios'],
    ['Mozilla/5.0 (iPad; CPU OS 16_0 like Mac OS X)', 'ios'],
    ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'android'],
    ['Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'other'],
    ['', 'other'],
  ])('%s is %s', (agent, platform) => {
    expect(visitorPlatform(agent)).toBe(platform);
  });

  it('hands the token to the Android listing as an encoded referrer, and to no other', () => {
    const android = new URL(storeListingUrl('android', TOKEN));
    expect(android.searchParams.get('referrer')).toBe(`op_token=${TOKEN}`);
    expect(storeListingUrl('android', TOKEN)).toContain('&referrer=op_token%3D');
    expect(storeListingUrl('ios', TOKEN)).not.toContain(TOKEN);
    expect(storeListingUrl('other', TOKEN)).toBe(storeListingUrl('ios', TOKEN));
  });

  it('opens the app only with a real join token', () => {
    expect(appLinkUrl(TOKEN)).toBe(`orvantancepellit://join/${TOKEN}`);
    expect(appLinkUrl('../../etc')).toBeNull();
    expect(appLinkUrl('short')).toBeNull();
  });
});
