import type { Reader } from '../platform/shape.ts';
import * as shapes from '../platform/shape.ts';
import * as answers from '../api/answer.ts';
import * as circles from '../api/circles.ts';
import * as connections from '../api/connections.ts';
import * as encounters from '../api/encounters.ts';
import * as meet from '../api/meet.ts';
import * as presence from '../api/presence.ts';
import * as proximity from '../api/proximity.ts';
import * as matching from '../api/orvantanceRecords.ts';
import { page } from '../api/query.ts';

// Every reader of a backend answer and of a stored value, each with a valid value to start the
// generated odd ones from (or the reader it is part of, whose value covers it). The reader
// tests fail for an exported reader that is missing here.

export type ReaderSample = { reader: Reader<unknown>; sample: unknown } | { reader: Reader<unknown>; within: Reader<unknown> };

const AT = '2026-03-01T10:00:00Z';
const LATER = '2026-03-08T10:00:00';

export const identitySample = { id: 'i-1', nickname: 'Ann', imageUrl: 'https://img.example/a.jpg' };

export const circleSample = {
  id: 'c-1',
  name: 'Corner',
  imageUrl: 'https://img.example/c.jpg',
  type: 'Event',
  typeDescription: 'Street party',
  visibility: 'InviteOnly',
  description: 'We meet at the corner.',
  memberCount: 4,
  createdUtc: AT,
  startsAt: AT,
  endsAt: LATER,
  isActive: true,
  address: { recipient: 'Ann', line1: 'Main St 1', line2: 'Back', postalCode: '10115', city: 'Berlin', region: 'BE', countryCode: 'DE' },
  geo: { latitude: 52.52, longitude: 13.4, radiusMeters: 500 },
  locationJoinThreshold: 3,
  ownedByIdentityId: 'i-1',
  ownedByIdentityName: 'Ann',
  canManage: true,
  myRole: 'Owner',
  myIdentity: identitySample,
  joinedUtc: AT,
  myMembershipId: 'm-1',
  notificationsOffered: true,
  myNotifications: { messages: true, calls: false },
  introductionsOptIn: true,
  sharing: {
    regime: 'ChosenByMember',
    offered: ['Everyone', 'Connections'],
    circleLevel: 'Connections',
    choices: ['Everyone', 'Connections', 'Nobody'],
    myLevel: 'Everyone',
    location: 'Approximate',
    locationAnyIdentity: true,
    allowChat: true,
  },
  connectingAvailable: true,
  allowConnecting: false,
  myAllowConnecting: true,
  sharingBy: 'Organizers',
};

const memberSample = { playerId: 'p-1', identity: identitySample, role: 'Organizer', isMe: false, joinedUtc: AT };

export const encounterSample = {
  id: 'e-1',
  type: 'RealWorld',
  status: 'Pending',
  occurredUtc: AT,
  createdUtc: AT,
  myConfirmedUtc: AT,
  theirConfirmedUtc: null,
  expiresAt: LATER,
  circleName: 'Corner',
  togetherSeconds: 300,
  place: { precision: 'Precise' },
  myPlaceOffer: 'Precise',
  theirPlaceOffer: 'Coarse',
};

export const connectionSample = {
  id: 'k-1',
  status: 'Accepted',
  initiatedByMe: true,
  blockedByMe: false,
  otherPlayerId: 'p-2',
  other: { id: 'i-2', nickname: 'Bo', imageUrl: null },
  createdUtc: AT,
  updatedUtc: LATER,
  sharedCircles: [{ id: 'c-1', name: 'Corner' }, { id: 'c-2', name: 'Club' }],
  encounters: { pendingForMe: 1, confirmedRealWorld: 2 },
  tags: [{ connectionEventId: 'ev-1', playerId: 'p-2', identityId: 'i-2', identityName: 'Bo', taggedAt: AT }],
  sharing: { location: 'Precise', locationAnyIdentity: false },
};

const meetSample = {
  id: 'mt-1',
  connectionId: 'k-1',
  status: 'Accepted',
  role: 'target',
  other: { playerId: 'p-2', identity: { id: 'i-2', nickname: 'Bo', imageUrl: null } },
  mine: { latitude: 52.5, longitude: 13.4, accuracyMeters: 8 },
  theirs: { latitude: 52.51, longitude: 13.41, accuracyMeters: null },
  distanceMeters: 120,
  encounter: encounterSample,
  realLife: { live: true, seconds: 60, sessionId: 's-1' },
};

const nearbySample = { playerId: 'p-2', identity: { id: 'i-2', nickname: 'Bo', imageUrl: null }, distanceBand: 'here', connectionId: 'k-1' };
const sharedSample = {
  playerId: 'p-2',
  identity: { id: 'i-2', nickname: 'Bo', imageUrl: null },
  latitude: 52.5,
  longitude: 13.4,
  accuracyMeters: 8,
  areaRadiusMeters: null,
  level: 'Precise',
  connectionId: 'k-1',
};
const handshakeSample = { handshakeId: 'h-1', createdUtc: AT, name: 'Bo', status: 'waiting', connectionId: null, otherPlayerId: 'p-2' };

const engineSample = {
  key: 'Skills',
  group: 'social',
  isImplemented: true,
  isSetUp: true,
  inputs: ['terms'],
  setupUrl: 'https://setup.example/skills',
  on: true,
  state: 'on',
  notifyLevel: 'Quietly',
  notifyOwn: 'Immediately',
  hasShowPath: true,
  showPath: false,
  facets: ['Work', 'Friendship'],
  facetsOn: ['Work'],
  facetsOwn: ['Work'],
};

const matchSample = {
  id: 'm-1',
  state: 'Connected',
  myAnswer: 'Yes',
  other: { id: 'i-2', nickname: 'Bo', imageUrl: 'https://img.example/b.jpg' },
  otherPlayerId: 'p-2',
  strength: 96,
  contextKind: 'Circle',
  contextName: 'Choir',
  engines: [{ key: 'Skills', direction: 'mine', facet: 'Work' }],
  revealed: true,
  revealedByMe: true,
  connectionId: 'k-1',
  myIdentities: [identitySample, { id: 'i-3', nickname: 'Work me', imageUrl: null }],
  computedUtc: AT,
  expiresUtc: LATER,
  reveal: [{ engine: 'Skills', facet: 'Work', direction: 'high', items: [{ kind: 'term', args: { termId: 't-1', name: 'Music', lowDirection: 'Need', count: 2, on: true } }] }],
};

const readingSample = {
  engine: 'Astrology',
  state: 'ready',
  date: '2026-05-02',
  zone: 'Europe/Berlin',
  summary: { sun: 'sign:leo', degree: 12.5 },
  layers: [{ kind: 'today', items: [{ kind: 'newMoon', focus: 'work', individual: false, date: '2026-05-02', weight: 3, args: { planet: 'planet:moon' } }] }],
};

const termSample = { termId: 't-1', name: 'Music', englishName: 'Music', ancestors: ['t-0'], inherited: false, sharedCount: 3, direction: 'Offer', weight: 2 };

export const READER_SAMPLES: ReaderSample[] = [
  // The readers every declaration is made of.
  { reader: shapes.text, sample: 'a text' },
  { reader: shapes.flag, sample: true },
  { reader: shapes.maybeFlag, sample: false },
  { reader: shapes.finite, sample: 2.5 },
  { reader: shapes.count, sample: 3 },
  { reader: shapes.texts, sample: ['a', 'b'] },
  { reader: shapes.textMap, sample: { a: 'x', b: 2, c: true, d: null } },
  { reader: answers.instant, sample: AT },
  { reader: shapes.scalars, sample: { a: 'x', b: 2, c: true } },
  { reader: page(circles.readCircle), sample: { items: [circleSample, { ...circleSample, id: 'c-2' }], nextCursor: 'next' } },

  { reader: matching.readEngineSetting, within: matching.readSettings },
  { reader: matching.normaliseEngineSetting, sample: engineSample },
  {
    reader: matching.readSettings,
    sample: { threshold: 'High', thresholdOwn: 'Low', notifyLevel: 'Quietly', notifyOwn: null, openCount: 2, skillCount: 3, interestCount: 4, nearbyStrangers: true, engines: [engineSample, { ...engineSample, key: 'Music' }] },
  },
  { reader: matching.normaliseSettings, within: matching.readSettings },
  { reader: matching.readMatchPerson, within: matching.readMatch },
  { reader: matching.readMatchEngine, within: matching.readMatch },
  { reader: matching.readRevealItem, within: matching.readMatch },
  { reader: matching.readRevealEntry, within: matching.readMatch },
  { reader: matching.readMatch, sample: { ...matchSample, history: [{ ...matchSample, id: 'm-0', history: [] }] } },
  { reader: matching.normaliseMatch, within: matching.readMatch },
  { reader: matching.readReadingItem, within: matching.readReading },
  { reader: matching.readReadingLayer, within: matching.readReading },
  { reader: matching.readReading, sample: readingSample },
  { reader: matching.normaliseReading, within: matching.readReading },
  { reader: matching.readSeparationStats, sample: { first: 3, second: 12, third: 0, fourth: 7, inCircleFirst: 1, inCircleSecond: 2, on: true } },
  { reader: matching.normaliseSeparationStats, within: matching.readSeparationStats },
  { reader: matching.readScopeTerm, within: matching.readScopeTerms },
  { reader: matching.readScopeTerms, sample: { resolved: [termSample, { ...termSample, termId: 't-2', inherited: true }], own: [termSample] } },

  { reader: circles.readCircle, sample: circleSample },
  { reader: circles.readCircleIdentity, within: circles.readCircle },
  { reader: circles.readCircleSharing, within: circles.readCircle },
  { reader: circles.readCircleMember, sample: memberSample },
  { reader: circles.readSuggestion, within: circles.readSuggestions },
  { reader: circles.readSuggestions, sample: [{ circle: circleSample, count: 2 }, { circle: { ...circleSample, id: 'c-2' }, count: 5 }] },
  { reader: circles.readCombinedGroup, within: circles.readCombinedGroups },
  {
    reader: circles.readCombinedGroups,
    sample: { items: [{ key: 'family', type: 'Family', anchor: circleSample, circles: [{ ...circleSample, id: 'c-2' }, { ...circleSample, id: 'c-3' }], circleCount: 2, memberCount: 9 }] },
  },
  {
    reader: circles.readCombinedMember,
    sample: { playerId: 'p-3', identity: identitySample, joinedUtc: AT, circles: [{ id: 'c-2', name: 'Smiths', own: false }, { id: 'c-1', name: 'Ours', own: true }] },
  },
  { reader: circles.readCirclePreview, sample: { id: 'c-1', name: 'Corner', startsAt: AT, endsAt: LATER } },
  { reader: circles.readCircleChat, sample: { targetKind: 'Connection', targetId: 'k-1' } },
  { reader: circles.readCircleMute, within: circles.readCircleMutes },
  { reader: circles.readCircleMutes, sample: [{ id: 'mu-1', playerId: 'p-2', forEveryone: true, byPlayerId: 'p-1', byName: 'Ann' }] },

  { reader: connections.readConnection, sample: connectionSample },
  { reader: connections.readConnectionIdentity, within: connections.readConnection },
  { reader: connections.readConnectionTag, within: connections.readConnection },
  { reader: connections.readConnectionSharing, sample: { location: 'Approximate', locationAnyIdentity: true } },
  { reader: connections.readTrustSummary, within: connections.readConnectionEncounters },
  {
    reader: connections.readConnectionEncounters,
    sample: {
      items: [encounterSample, { ...encounterSample, id: 'e-2' }],
      nextCursor: 'n',
      trust: { confirmedRealWorld: 2, confirmedVirtual: 1, circles: 3, pendingForThem: 0, firstConfirmedUtc: AT, lastConfirmedUtc: LATER },
    },
  },
  { reader: encounters.readEncounter, sample: encounterSample },

  { reader: meet.readMeet, sample: meetSample },
  { reader: meet.readMeetPosition, within: meet.readMeet },
  { reader: meet.readActiveMeets, sample: { items: [meetSample, { ...meetSample, id: 'mt-2' }] } },

  { reader: presence.readPersonIdentity, within: presence.readNearby },
  { reader: presence.readNearbyPerson, within: presence.readNearby },
  { reader: presence.readNearby, sample: { items: [nearbySample, { ...nearbySample, playerId: 'p-3' }], active: true } },
  { reader: presence.readSharedLocation, within: presence.readSharedLocations },
  { reader: presence.readSharedLocations, sample: { items: [sharedSample, { ...sharedSample, playerId: 'p-3', level: 'Approximate' }] } },
  { reader: presence.readPresenceReport, sample: { receivedUtc: AT, reason: 'open' } },

  { reader: proximity.readHandshake, within: proximity.readHandshakes },
  { reader: proximity.readHandshakes, sample: [handshakeSample, { ...handshakeSample, handshakeId: 'h-2', status: 'confirmed' }] },
  { reader: proximity.readHandshakeResult, sample: { status: 'confirmed', connectionId: 'k-1' } },
  { reader: proximity.readBeacon, sample: { payload: 'OPP1.abc.def' } },
];
