import type { Reader } from '../platform/shape.ts';
import * as shapes from '../platform/shape.ts';
import * as answers from '../api/instant.ts';
import * as circles from '../api/circles.ts';
import * as connections from '../api/connections.ts';
import * as encounters from '../api/encounters.ts';
import * as exchange from '../api/exchange.ts';
import * as meet from '../api/meet.ts';
import * as presence from '../api/presence.ts';
import * as proximity from '../api/proximity.ts';
import * as account from '../api/account.ts';
import * as ban from '../api/ban.ts';
import * as barcodes from '../api/barcodes.ts';
import * as identities from '../api/identities.ts';
import * as introductions from '../api/introductions.ts';
import * as links from '../api/links.ts';
import * as matching from '../api/orvantanceRecords.ts';
import * as notifications from '../api/notifications.ts';
import * as places from '../api/places.ts';
import * as players from '../api/players.ts';
import * as recovery from '../api/recovery.ts';
import * as reports from '../api/reports.ts';
import * as sessions from '../api/sessions.ts';
import * as standing from '../api/standing.ts';
import * as talk from '../api/talk.ts';
import * as terms from '../api/terms.ts';
import * as verification from '../api/verification.ts';
import { page } from '../api/query.ts';
import * as codeQueue from '../codes/queue.ts';
import * as keySet from '../codes/keySet.ts';
import * as codes from '../codes/verify.ts';
import * as routing from '../notifications/routing.ts';
import * as calls from '../talk/calls.ts';
import * as talkFailure from '../talk/failureDetail.ts';
import * as systemLines from '../talk/systemLines.ts';
import { DEFAULT_PINNED_BARCODE_KEYS } from '../codes/pinnedKeys.ts';
import * as storage from '../platform/storage.ts';
import * as storageDriver from '../platform/storageDriver.ts';
import * as proximityQueue from '../proximity/queue.ts';
import * as identityState from '../state/identityState.ts';
import * as standingState from '../state/standing.ts';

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

export const memberSample = { playerId: 'p-1', identity: identitySample, role: 'Organizer', isMe: false, joinedUtc: AT };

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

export const meetSample = {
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

export const nearbySample = { playerId: 'p-2', identity: { id: 'i-2', nickname: 'Bo', imageUrl: null }, distanceBand: 'here', connectionId: 'k-1' };
export const sharedSample = {
  playerId: 'p-2',
  identity: { id: 'i-2', nickname: 'Bo', imageUrl: null },
  latitude: 52.5,
  longitude: 13.4,
  accuracyMeters: 8,
  areaRadiusMeters: null,
  level: 'Precise',
  connectionId: 'k-1',
};
export const handshakeSample = { handshakeId: 'h-1', createdUtc: AT, name: 'Bo', status: 'waiting', connectionId: null, otherPlayerId: 'p-2' };

export const engineSample = {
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

export const settingsSample = {
  threshold: 'High',
  thresholdOwn: 'Low',
  notifyLevel: 'Quietly',
  notifyOwn: null,
  openCount: 2,
  skillCount: 3,
  interestCount: 4,
  nearbyStrangers: true,
  engines: [engineSample, { ...engineSample, key: 'Music' }],
};

export const matchSample = {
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

export const readingSample = {
  engine: 'Astrology',
  state: 'ready',
  date: '2026-05-02',
  zone: 'Europe/Berlin',
  summary: { sun: 'sign:leo', degree: 12.5 },
  layers: [{ kind: 'today', items: [{ kind: 'newMoon', focus: 'work', individual: false, date: '2026-05-02', weight: 3, args: { planet: 'planet:moon' } }] }],
};

export const termSample = { termId: 't-1', name: 'Music', englishName: 'Music', ancestors: ['t-0'], inherited: false, sharedCount: 3, direction: 'Offer', weight: 2 };

export const banSample = {
  id: 'b-1',
  reason: 'Harassment',
  bannedUtc: AT,
  permanent: false,
  endsUtc: LATER,
  reasonText: 'Messages to strangers',
  appealable: true,
  appeal: { filedUtc: AT, text: 'It was not me' },
};

export const statusSample = {
  isUnclaimed: false,
  hasFinishedSetup: true,
  email: 'ann@example.org',
  emailConfirmed: true,
  pendingEmail: 'new@example.org',
  twoFactorEnabled: true,
  twoFactorAuthenticator: true,
  twoFactorPhoneChannel: 'sms',
  twoFactorMethod: 'authenticator',
  phoneNumber: '+4930123456',
  phoneNumberConfirmed: true,
  phoneVerificationIsTest: false,
  identityVerified: false,
  identityVerification: { status: 'started' },
  country: 'DE',
  birthDate: '1990-05-02',
  birthDateCorrected: false,
  birthChart: { birthTimeLocal: '10:30', birthPlace: 'Berlin', timeZoneId: 'Europe/Berlin', placeResolved: true },
  wantsNewsletter: false,
  notifyDirectMessages: true,
  notifyDirectCalls: false,
};

export const personSample = { playerId: 'p-2', identity: { id: 'i-2', nickname: 'Bo', imageUrl: null }, accepted: true };
export const introductionSample = {
  id: 'in-1',
  circleId: 'c-1',
  circleName: 'Corner',
  status: 'Pending',
  acceptedByMe: false,
  channel: 'Chat',
  expiresUtc: LATER,
  priorEncounters: 1,
  others: [personSample, { ...personSample, playerId: 'p-3' }],
};

export const notificationSample = {
  id: 'n-1',
  kind: 'TalkChatDirect',
  category: 'talk',
  title: 'Bo wrote',
  body: 'Hello',
  data: { targetKind: 'Connection', targetId: 'k-1', mode: 'Text', orvantanceId: 'm-1', introductionId: 'in-1', connectionId: 'k-1', circleId: 7 },
  createdUtc: AT,
  readUtc: null,
};

export const sessionRecordSample = {
  id: 's-1',
  name: 'Evening call',
  targetKind: 'Connection',
  targetId: 'k-1',
  targetName: 'Bo',
  startedUtc: AT,
  endedUtc: LATER,
  modesUsed: ['Text', 'Voice'],
  participants: [
    { playerId: 'p-1', identityId: 'i-1', name: 'Ann', isMe: true, joinedUtc: AT, leftUtc: LATER, talkSeconds: 60, modesUsed: ['Voice'], consentedToDeletion: false },
    { playerId: 'p-2', identityId: 'i-2', name: 'Bo', isMe: false, joinedUtc: AT, leftUtc: null, talkSeconds: 30, modesUsed: ['Text'], consentedToDeletion: true },
  ],
  canManage: true,
  mutes: [{ id: 'mu-1', playerId: 'p-2', forEveryone: false, byPlayerId: 'p-1', byName: 'Ann' }],
  transcriptionStopped: false,
  transcriptionStoppedUtc: null,
  recordingLive: false,
  realLife: { live: false, seconds: 120, startedUtc: AT, endedUtc: LATER, lastEvidenceUtc: AT },
  summary: 'They talked.',
  summaryUtc: LATER,
  language: 'en',
  translatedTo: 'de',
  transcript: [{ utc: AT, name: 'Ann', mode: 'Text', text: 'Hi', attachments: [{ type: 'image', url: 'https://img.example/x.jpg', thumbUrl: null, title: 'x' }] }],
  pendingTranscripts: 1,
  recordings: [{ id: 'r-1', mode: 'Voice', url: 'https://rec.example/r-1', startedUtc: AT, durationSeconds: 61.5 }],
  deletedUtc: null,
  deletionConsents: 1,
  myDeletionConsent: false,
};

export const termSummarySample = { id: 't-1', name: 'Musik', englishName: 'Music', memberCount: 12, childCount: 3 };

export const identitiesSample = [
  { id: 'i-1', nickname: 'Ann', imageUrl: null, isDefault: true, proximityEnabled: true, ownerPlayerId: 'p-1', shared: false, isVerified: true },
  { id: 'i-2', nickname: 'Work', imageUrl: 'https://img.example/w.jpg', isDefault: false, proximityEnabled: false, ownerPlayerId: 'p-9', shared: true, isVerified: false },
];

export const READER_SAMPLES: ReaderSample[] = [
  // The readers every declaration is made of.
  { reader: shapes.text, sample: 'a text' },
  { reader: shapes.nonBlank, sample: 'a name' },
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
    sample: settingsSample,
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
  { reader: presence.readPersonIdentity, within: circles.readCircle },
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
  { reader: presence.readPersonIdentity, within: connections.readConnection },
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

  { reader: account.readEmailChange, sample: { pendingEmail: 'new@example.org' } },
  { reader: account.readCodeSent, sample: { sentTo: '+49...456', channel: 'whatsapp' } },
  { reader: account.readEnabledFactor, sample: { recoveryCodes: ['a1', 'b2'] } },
  { reader: ban.readBan, sample: banSample },
  { reader: standing.readStanding, sample: { standing: 'suspended', ban: banSample, supportEmail: 'help@example.org' } },

  { reader: barcodes.readIssuedBarcode, sample: { id: 'bc-1', payload: 'OP1.abc.def', expiresUtc: LATER } },
  { reader: barcodes.readBarcodes, sample: [{ id: 'bc-1', payload: 'OP1.abc.def', expiresUtc: LATER }, { id: 'bc-2', payload: 'OP1.x.y', expiresUtc: null }] },
  { reader: barcodes.readRedeemResult, within: barcodes.readRedeemResults },
  { reader: barcodes.readRedeemResults, sample: { results: [{ status: 'ok', code: null, error: null, connectionId: 'k-1', circleId: null }, { status: 'failed', code: 'expired', error: 'Expired', connectionId: null, circleId: 'c-1' }] } },

  { reader: identities.readServerIdentity, within: identities.readIdentities },
  { reader: identities.readIdentities, sample: identitiesSample },
  { reader: identities.readAccessEntry, within: identities.readAccessList },
  {
    reader: identities.readAccessList,
    sample: [
      { playerId: 'p-2', kind: 'Employment', active: true, grantedUtc: AT, inactiveUtc: null, member: { id: 'i-2', nickname: 'Bo', imageUrl: null } },
      { playerId: 'p-2', kind: 'Shared', active: false, grantedUtc: AT, inactiveUtc: LATER, member: { id: 'i-2', nickname: 'Bo', imageUrl: null } },
    ],
  },
  { reader: identities.readIdentityChange, sample: { nickname: 'Ann', proximityEnabled: true } },
  { reader: identities.readIdentityImage, sample: { imageUrl: 'https://img.example/a.jpg', nickname: 'Ann' } },

  { reader: introductions.readIntroducedPerson, within: introductions.readIntroduction },
  { reader: introductions.readIntroductionSummary, within: introductions.readCircleIntroductions },
  { reader: introductions.readIntroductionPlan, within: introductions.readCircleIntroductions },
  { reader: introductions.readIntroductionRound, within: introductions.readCircleIntroductions },
  { reader: introductions.readPastRound, within: introductions.readCircleIntroductions },
  {
    reader: introductions.readCircleIntroductions,
    sample: {
      optedIn: true,
      optedInCount: 5,
      mine: { id: 'in-1', status: 'Pending', others: [personSample] },
      plan: { everyDays: 14, channel: 'Chat', paused: false, nextRunUtc: LATER },
      canManage: true,
      currentRound: { closesUtc: LATER, pairingCount: 2, participantCount: 4 },
      pastRounds: [{ id: 'pr-1', openedUtc: AT, pairingCount: 2, participantCount: 4, actedOnPercent: 50 }, { id: 'pr-2', openedUtc: AT, pairingCount: 1, participantCount: 2, actedOnPercent: null }],
    },
  },
  { reader: introductions.readIntroduction, sample: introductionSample },
  { reader: introductions.readIntroductions, sample: { items: [introductionSample, { ...introductionSample, id: 'in-2' }] } },

  { reader: links.readIssuedLink, sample: { url: 'https://join.example/j/abc', id: 'l-1', token: 'abc' } },
  { reader: links.readLinks, sample: [{ id: 'l-1', url: 'https://join.example/j/abc', token: 'abc' }, { id: 'l-2', url: 'https://join.example/j/def', token: 'def' }] },
  { reader: links.readLinkPreview, sample: { target: 'circle', name: 'Ann', imageUrl: null, identityId: 'i-ann', circleName: 'Corner', circleType: 'Event', circleMemberCount: 4 } },
  { reader: links.readRedemption, sample: { status: 'already', code: 'already_member', error: null, name: 'Corner', circleId: 'c-1', connectionId: null } },
  { reader: links.readClaimedLink, sample: { token: 'abc' } },

  { reader: notifications.readNotificationData, within: notifications.readNotification },
  { reader: notifications.readNotification, sample: notificationSample },
  { reader: notifications.readCounts, sample: { unread: 3, unreadRealLife: 1 } },
  { reader: notifications.readNotificationPage, sample: { items: [notificationSample, { ...notificationSample, id: 'n-2' }], nextCursor: 'n', unread: 2, unreadRealLife: 0 } },

  { reader: places.readPlace, within: places.readPlaces },
  { reader: places.readPlaces, sample: [{ name: 'Berlin', latitude: 52.52, longitude: 13.4, timeZoneId: 'Europe/Berlin' }] },

  { reader: players.readTokenAnswer, sample: { token: 'tok' } },
  { reader: players.readRegistration, sample: { uniquePlayerId: 'p-1', token: 'tok', nickname: 'Ann', claimToken: 'claim', gameSessionId: 'g-1' } },
  {
    reader: players.readLogIn,
    sample: { requiresTwoFactor: true, twoFactorMethod: 'sms', twoFactorMethods: ['sms', 'authenticator'], twoFactorSentTo: '+49...456', twoFactorPhone: '+49...456', uniquePlayerId: 'p-1', token: 'tok', nickname: 'Ann' },
  },
  { reader: players.readClaim, sample: { emailSent: false } },
  { reader: players.readAccountStatus, sample: statusSample },
  { reader: players.readTwoFactorSetup, sample: { sharedKey: 'ABCD', authenticatorUri: 'otpauth://totp/x' } },
  { reader: players.readRecoveryCodes, sample: { recoveryCodes: ['a1', 'b2'] } },
  { reader: players.readPlayerUpdate, sample: { nickname: 'Ann', imageUrl: 'https://img.example/a.jpg' } },
  { reader: players.readPlayerRecord, sample: { uniquePlayerId: 'p-1', nickname: 'Ann', imageUrl: null } },

  { reader: recovery.readRecoveryCheck, sample: { email: 'ann@example.org', resetToken: 'reset' } },
  { reader: reports.readFiledReport, sample: { id: 'rp-1', createdUtc: AT } },

  { reader: sessions.readAppSession, sample: { id: 's-1', bond: 1.2, startedUtc: AT, lastSeenUtc: AT, endedUtc: null } },
  { reader: sessions.readBond, sample: { bond: 0.8 } },
  { reader: sessions.readJourney, sample: [{ firstSeenUtc: AT, lastSeenUtc: LATER }] },

  { reader: talk.readTalkParticipant, within: talk.readTalkSession },
  { reader: talk.readTalkMute, within: talk.readTalkSession },
  { reader: talk.readTalkRealLife, within: talk.readTalkSession },
  { reader: talk.readTalkAttachment, within: talk.readTalkSession },
  { reader: talk.readTranscriptLine, within: talk.readTalkSession },
  { reader: talk.readTalkRecording, within: talk.readTalkSession },
  { reader: talk.readTalkSession, sample: sessionRecordSample },
  { reader: talk.mapTalkSession, within: talk.readTalkSession },
  { reader: talk.readTalkRef, within: talk.readTalkOpening },
  {
    reader: talk.readTalkOpening,
    sample: { channel: { type: 'messaging', id: 'ch-1' }, call: { type: 'default', id: 'call-1' }, session: sessionRecordSample, targetName: 'Bo' },
  },
  { reader: talk.readTalkToken, sample: { token: 'tok', apiKey: 'key', userId: 'u-1' } },

  { reader: terms.readTermSummary, within: terms.readTermSummaries },
  { reader: terms.readTermSummaries, sample: [termSummarySample, { ...termSummarySample, id: 't-2' }] },
  { reader: terms.readTermName, within: terms.readTermDetail },
  {
    reader: terms.readTermDetail,
    sample: {
      id: 't-1',
      kind: 'Interest',
      names: [{ id: 'tn-1', name: 'Musik', locale: 'de', isPrimary: true }, { id: 'tn-2', name: 'Music', locale: 'en', isPrimary: false }],
      description: { text: 'Sounds, songs and playing them.' },
      parents: [termSummarySample],
      children: [{ ...termSummarySample, id: 't-3' }],
      memberCount: 12,
      lastReviewedUtc: AT,
    },
  },
  { reader: terms.readOptimisation, sample: { failed: false, called: true, reviewed: 10, parentsCreated: 1, linksAdded: 2, namesAdded: 3 } },

  { reader: verification.readVerification, sample: { status: 'failed', identityId: 'i-1', verifiedIdentityId: null, failureReason: 'face', blocked: 'attempts_exhausted', attemptsLeft: 2 } },
  { reader: verification.readVerificationStart, sample: { url: 'https://verify.example/start' } },

  // What the client reads back from storage: another version, or a damaged file, wrote it.
  { reader: shapes.anyText, sample: '' },
  { reader: shapes.unread, sample: [1, 'x'] },
  { reader: storage.readMemberCache, sample: { playerId: 'p-1', savedAt: 1, items: [circleSample] } },
  { reader: storage.readTalkCache, sample: { apiKey: 'key', userId: 'u-1', identityId: 'i-1', name: 'Ann', image: null } },
  { reader: storage.readOwedLogOut, sample: { clearDevice: false, byRefusal: true } },
  { reader: identityState.readStoredIdentity, within: identityState.readIdentityState },
  {
    reader: identityState.readIdentityState,
    sample: {
      identities: [
        { id: 'i-1', name: 'Ann', imageUrl: null, isDefault: true, proximityEnabled: true, ownerPlayerId: 'p-1', shared: false, isVerified: true, createdAt: 1_700_000_000_000 },
        { id: 'local-abc', name: 'Work', imageUrl: 'https://img.example/w.jpg', isDefault: false, proximityEnabled: false, ownerPlayerId: 'p-1', shared: false, isVerified: false, createdAt: 1 },
      ],
      selectedId: 'i-1',
      credentials: { email: 'ann@example.org', hasPassword: true },
    },
  },
  { reader: standingState.readStoredStanding, sample: { kind: 'suspended', supportEmail: 'help@example.org', ban: banSample } },
  { reader: exchange.readErrorBody, sample: { error: 'Two-factor stays on while the phone is its only factor.', code: 'phone_only_factor' } },
  { reader: standingState.readRefusalBody, sample: { error: 'Suspended', code: 'account_suspended', supportEmail: 'help@example.org', ban: banSample } },
  { reader: codeQueue.readScanEntry, within: codeQueue.readStoredQueue },
  {
    reader: codeQueue.readStoredQueue,
    sample: [
      { id: 'code-1', wire: 'OP1.a.b', target: 'circle', name: 'Corner', circleName: 'Corner', thumbnailUri: null, identityId: 'i-1', acceptedAt: AT, status: 'queued', code: null, error: null, connectionId: null, circleId: null, resolvedAt: null },
      { id: 'code-2', wire: 'OP1.c.d', target: 'identity', name: 'Bo', circleName: null, thumbnailUri: 'blob:x', identityId: 'i-1', acceptedAt: AT, status: 'ok', code: null, error: null, connectionId: 'k-1', circleId: null, resolvedAt: LATER },
    ],
  },
  { reader: keySet.readKeyEntry, within: keySet.readKeyEntries },
  { reader: keySet.readKeyEntries, sample: [{ kid: 'k-1', publicKey: DEFAULT_PINNED_BARCODE_KEYS[0]?.publicKey }] },
  {
    reader: routing.readPushData,
    sample: { kind: 'TalkChatCircle', targetKind: 'Circle', targetId: 'c-1', mode: 'Text', orvantanceId: 'm-1', introductionId: 'in-1', connectionId: 'k-1', circleId: 'c-1', stream: { channel_id: 'circle-c-1' }, channel_id: 'conn-k-1' },
  },
  { reader: storageDriver.readOwedRemovals, sample: ['op.auth.token', 'op.auth.claimToken'] },
  { reader: calls.readCallTarget, sample: { op_target_kind: 'Circle', op_target_id: 'c-1' } },
  {
    reader: systemLines.readSystemLine,
    sample: { op_kind: 'real_life_ended', op_name: 'Ann', op_other: 'Bo', op_mode: 'Video', op_title: 'Walk', op_seconds: 600, op_all: true, op_utc: AT },
  },
  { reader: talkFailure.readLibraryFailure, sample: { code: 4, message: 'The channel is gone' } },
  {
    reader: codes.readCodePayload,
    sample: { k: 'k-1', v: 1, t: 'circle', ia: 1_772_400_000, ea: 1_772_403_600, j: 'j-1', p: 'p-1', i: 'i-1', n: 'Ann', th: 'AAAA', u: 'https://img.example/a.jpg', c: 'c-1', cn: 'Corner', ct: 'Event' },
  },
  { reader: proximityQueue.readQueuedHandshake, within: proximityQueue.readQueue },
  {
    reader: proximityQueue.readQueue,
    sample: [{ id: 'b-1:1', mine: 'OPP1.m.s', theirs: 'OPP1.t.s', source: 'ProximityCode', name: 'Bo', otherPlayerId: 'p-2', queuedAt: AT, result: { status: 'waiting', connectionId: 'k-1' } }],
  },
];

/** The valid value the registry holds for `reader`. */
export function sampleOf(reader: Reader<unknown>): unknown {
  const entry = READER_SAMPLES.find((candidate) => candidate.reader === reader);
  if (entry === undefined || !('sample' in entry)) throw new Error(`no sample for ${reader.name || 'a reader'}`);
  return structuredClone(entry.sample);
}
