import { describe, expect, it, vi } from 'vitest';
import { notificationHref, openNotification, pushHref, routeFor } from './routing.ts';

const talk = (kind: string, id: string, mode: string) => `/talk/conversation?kind=${kind}&id=${id}&mode=${mode}`;

describe('openNotification', () => {
  it.each([
    ['a meet target, before the connection it also names', 'MeetRequested', { targetKind: 'Meet', targetId: 'm1', connectionId: 'c1' }, '/meet/m1'],
    ['a meet without its id falls to the connection', 'MeetRequested', { targetKind: 'Meet', connectionId: 'c1' }, '/connection/c1'],
    ['a match kind with its id', 'OrvantanceFound', { orvantanceId: 'o1', connectionId: 'c1' }, '/orvantance/open/o1'],
    ['a match id under a kind that is no match falls through', 'ContactsFound', { orvantanceId: 'o1', circleId: 'k1' }, '/circle/k1'],
    ['an introduction before its talk target', 'IntroductionSuggested', { introductionId: 'i1', targetKind: 'Introduction', targetId: 'i1' }, '/introduction/i1'],
    ['a voice call', 'TalkVoiceDirect', { targetKind: 'Connection', targetId: 'c1', mode: 'Voice' }, talk('Connection', 'c1', 'Voice')],
    ['a video call in a circle', 'TalkVideoCircle', { targetKind: 'Circle', targetId: 'k1', mode: 'Video' }, talk('Circle', 'k1', 'Video')],
    ['an unknown mode as text', 'TalkChatDirect', { targetKind: 'Connection', targetId: 'c1', mode: 'Audio' }, talk('Connection', 'c1', 'Text')],
    ['a talk target without its id falls to the connection', 'TalkChatDirect', { targetKind: 'Connection', connectionId: 'c2' }, '/connection/c2'],
    ['a numeric id', 'ConnectionAccepted', { connectionId: 42 }, '/connection/42'],
    ['a circle', 'CircleAdded', { circleId: 'k1' }, '/circle/k1'],
    ['a nearby alert opens the nearby screen', 'NearbyAlert', {}, '/nearby'],
    ['orvantating locally opens its screen', 'OrvantatedLocally', {}, '/orvantate'],
    ['an unknown kind without data', 'SomethingNew', {}, null],
    ['an id holding a path stays one segment', 'ConnectionAccepted', { connectionId: '../account/index' }, '/connection/..%2Faccount%2Findex'],
    ['a dot id is no id', 'ConnectionAccepted', { connectionId: '..', circleId: 'k1' }, '/circle/k1'],
    ['an empty id is no id', 'CircleAdded', { circleId: '' }, null],
  ])('%s', (_case, kind, data, href) => {
    expect(notificationHref({ kind, data })).toBe(href);
  });

  it('pushes the route, and leaves the screen alone when none matches', () => {
    const router = { push: vi.fn() };
    expect(openNotification({ kind: 'NearbyAlert', data: {} }, router)).toBe(true);
    expect(openNotification({ kind: 'SomethingNew', data: {} }, router)).toBe(false);
    expect(router.push.mock.calls).toEqual([['/nearby']]);
  });
});

describe('routeFor (push data)', () => {
  it.each([
    ['a nearby alert leads to the list', { kind: 'NearbyAlert', connectionId: 'c1' }, '/notifications'],
    ['so does orvantating locally', { kind: 'OrvantatedLocally' }, '/notifications'],
    ['no meet rule', { kind: 'MeetRequested', targetKind: 'Meet', targetId: 'm1', connectionId: 'c1' }, '/connection/c1'],
    ['a match', { kind: 'OrvantanceRevealed', orvantanceId: 'o1' }, '/orvantance/open/o1'],
    ['a match id under another kind', { kind: 'ContactsFound', orvantanceId: 'o1' }, null],
    ['an introduction', { introductionId: 'i1' }, '/introduction/i1'],
    ['a talk target', { targetKind: 'Circle', targetId: 'k1', mode: 'Video' }, talk('Circle', 'k1', 'Video')],
    ['a nested channel id of a circle', { stream: { channel_id: 'circle-k9' } }, talk('Circle', 'k9', 'Text')],
    ['a flat channel id of a connection', { channel_id: 'conn-c9', connectionId: 'c1' }, talk('Connection', 'c9', 'Text')],
    ['an introduction channel', { channel_id: 'intro-i9' }, talk('Introduction', 'i9', 'Text')],
    ['the nested object wins over a flat channel id', { stream: {}, channel_id: 'conn-c9', circleId: 'k1' }, '/circle/k1'],
    ['an unknown channel prefix', { channel_id: 'group-g1', circleId: 'k1' }, '/circle/k1'],
    ['a prefix with nothing after it', { channel_id: 'conn-' }, null],
    ['ids only as text', { connectionId: 42, circleId: 'k1' }, '/circle/k1'],
    ['nothing to route', { kind: 'ConnectionRequest' }, null],
    ['not an object', 'conn-c1', null],
  ])('%s', (_case, data, href) => {
    expect(pushHref(data)).toBe(href);
  });

  it('pushes the route it finds', () => {
    const router = { push: vi.fn() };
    expect(routeFor({ stream: { channel_id: 'circle-k9' } }, router)).toBe(true);
    expect(router.push).toHaveBeenCalledWith(talk('Circle', 'k9', 'Text'));
  });
});
