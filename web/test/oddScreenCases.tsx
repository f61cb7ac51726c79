// Test support only: every list and detail screen, at an address, with the answers it asks for.
import * as circles from '../api/circles.ts';
import * as connections from '../api/connections.ts';
import * as identities from '../api/identities.ts';
import * as introductions from '../api/introductions.ts';
import * as links from '../api/links.ts';
import * as meet from '../api/meet.ts';
import * as matching from '../api/orvantanceRecords.ts';
import * as notifications from '../api/notifications.ts';
import * as players from '../api/players.ts';
import * as presence from '../api/presence.ts';
import * as proximity from '../api/proximity.ts';
import * as barcodes from '../api/barcodes.ts';
import * as talk from '../api/talk.ts';
import * as terms from '../api/terms.ts';
import type { Answers, ScreenCase } from './oddScreens.tsx';
import { circleSample, connectionSample, engineSample, matchSample, memberSample, sampleOf, sessionRecordSample, settingsSample } from './readerSamples.ts';
import CirclesTab from '../app/(tabs)/circles.tsx';
import ConnectionsTab from '../app/(tabs)/connections.tsx';
import ConnectHub from '../app/(tabs)/(connect)/index.tsx';
import NotificationsScreen from '../app/(tabs)/(connect)/notifications.tsx';
import OrvantanceTab from '../app/(tabs)/orvantance.tsx';
import IdentityTab from '../app/(tabs)/identity.tsx';
import AccountScreen from '../app/account/index.tsx';
import VerifyScreen from '../app/account/verify.tsx';
import CircleDetail from '../app/circle/[id]/index.tsx';
import CombinedScreen from '../app/circle/combined.tsx';
import ConnectionDetail from '../app/connection/[id]/index.tsx';
import ConnectionHistory from '../app/connection/[id]/history.tsx';
import IdentityDetail from '../app/identity/[id].tsx';
import IntroductionScreen from '../app/introduction/[id].tsx';
import JoinScreen from '../app/join/[token].tsx';
import MeetScreen from '../app/meet/[id].tsx';
import NearbyScreen from '../app/nearby.tsx';
import OrvantateScreen from '../app/orvantate.tsx';
import ShowCodeScreen from '../app/barcode/show.tsx';
import OrvantanceCircle from '../app/orvantance/circle.tsx';
import ChartScreen from '../app/orvantance/chart/[engine].tsx';
import OpenMatches from '../app/orvantance/open/index.tsx';
import OpenMatch from '../app/orvantance/open/[id].tsx';
import RevealRoute from '../app/orvantance/reveal/[id].tsx';
import SeparationScreen from '../app/orvantance/separation.tsx';
import OrvantanceSettingsScreen from '../app/orvantance/settings.tsx';
import SkillsScreen from '../app/orvantance/skills.tsx';
import SharingScreen from '../app/sharing.tsx';
import PickScreen from '../app/talk/pick.tsx';
import SessionScreen from '../app/talk/session/[id].tsx';
import SessionsScreen from '../app/talk/sessions.tsx';

export const pageOf = (items: unknown[]) => ({ items, nextCursor: null });
export const M = '/api/mobile';

// What the member's stores ask for on every screen.
export const STORE_ANSWERS: Answers = {
  [`GET ${M}/status`]: sampleOf(players.readAccountStatus),
  [`GET ${M}/identities`]: sampleOf(identities.readIdentities),
  [`GET ${M}/circles`]: pageOf([circleSample, { ...circleSample, id: 'c-2', name: 'Club', myRole: 'Member' }]),
  [`GET ${M}/connections`]: pageOf([connectionSample, { ...connectionSample, id: 'k-2', status: 'Pending', initiatedByMe: false }]),
  [`GET ${M}/notifications`]: { ...(sampleOf(notifications.readNotificationPage) as object), nextCursor: null },
  [`GET ${M}/circles/suggested`]: sampleOf(circles.readSuggestions),
  [`GET ${M}/circles/combined`]: sampleOf(circles.readCombinedGroups),
  [`GET ${M}/presence/nearby`]: sampleOf(presence.readNearby),
  [`GET ${M}/proximity/handshakes`]: sampleOf(proximity.readHandshakes),
};

// Engines with screens of their own among the settings.
const SETTINGS = {
  ...settingsSample,
  engines: [engineSample, { ...engineSample, key: 'Separation', inputs: [] }, { ...engineSample, key: 'Astrology', group: 'chart', inputs: [] }],
};

/** The tabs and the screens that list things. */
export const LIST_SCREENS: ScreenCase[] = [
  { name: 'the circles tab', route: '/circles', at: '/circles', Component: CirclesTab, answers: {} },
  { name: 'the connections tab', route: '/connections', at: '/connections', Component: ConnectionsTab, answers: {} },
  { name: 'the connect hub', route: '/', at: '/', Component: ConnectHub, answers: {} },
  { name: 'the notifications', route: '/notifications', at: '/notifications', Component: NotificationsScreen, answers: {} },
  { name: 'the identity tab', route: '/identity', at: '/identity', Component: IdentityTab, answers: {} },
  { name: 'nearby', route: '/nearby', at: '/nearby', Component: NearbyScreen, answers: { [`GET ${M}/presence/shared`]: sampleOf(presence.readSharedLocations), [`GET ${M}/orvantance/settings`]: SETTINGS } },
  { name: 'shared locations', route: '/sharing', at: '/sharing', Component: SharingScreen, answers: { [`GET ${M}/presence/shared`]: sampleOf(presence.readSharedLocations) } },
  { name: 'the matching tab', route: '/orvantance', at: '/orvantance', Component: OrvantanceTab, answers: { [`GET ${M}/orvantance/settings`]: SETTINGS } },
  {
    name: 'matching settings',
    route: '/orvantance/settings',
    at: '/orvantance/settings',
    Component: OrvantanceSettingsScreen,
    answers: { [`GET ${M}/orvantance/settings`]: SETTINGS },
  },
  {
    name: 'skills',
    route: '/orvantance/skills',
    at: '/orvantance/skills',
    Component: SkillsScreen,
    answers: { [`GET ${M}/orvantance/settings`]: SETTINGS, [`GET ${M}/orvantance/terms`]: sampleOf(matching.readScopeTerms) },
  },
  { name: 'open matches', route: '/orvantance/open', at: '/orvantance/open', Component: OpenMatches, answers: { [`GET ${M}/orvantance`]: pageOf([matchSample, { ...matchSample, id: 'm-2' }]) } },
  { name: 'conversations', route: '/talk/sessions', at: '/talk/sessions', Component: SessionsScreen, answers: { [`GET ${M}/talk/sessions`]: pageOf([sessionRecordSample, { ...sessionRecordSample, id: 's-2' }]) } },
  {
    name: 'local orvantation',
    route: '/orvantate',
    at: '/orvantate',
    Component: OrvantateScreen,
    answers: { [`POST ${M}/proximity/beacon`]: sampleOf(proximity.readBeacon) },
  },
  { name: 'the chat picker', route: '/talk/pick', at: '/talk/pick', Component: PickScreen, answers: {} },
];

/** The screens of one thing. */
export const DETAIL_SCREENS: ScreenCase[] = [
  {
    name: 'an identity',
    route: '/identity/:id',
    at: '/identity/i-1',
    Component: IdentityDetail,
    answers: { [`GET ${M}/identities/i-1/access`]: sampleOf(identities.readAccessList), [`GET ${M}/identities/i-1/access/history`]: sampleOf(identities.readAccessList) },
  },
  { name: 'the account', route: '/account', at: '/account', Component: AccountScreen, answers: {} },
  {
    name: 'the verification',
    route: '/account/verify',
    at: '/account/verify',
    Component: VerifyScreen,
    answers: { [`GET ${M}/verification`]: { status: 'verified', identityId: 'i-1', verifiedIdentityId: 'i-1', failureReason: null, blocked: null, attemptsLeft: 2 } },
  },
  {
    name: 'a circle',
    route: '/circle/:id',
    at: '/circle/c-1',
    Component: CircleDetail,
    answers: {
      [`GET ${M}/circles/c-1`]: circleSample,
      [`GET ${M}/circles/c-1/members`]: pageOf([memberSample, { ...memberSample, playerId: 'p-2', isMe: false, identity: { id: 'i-2', nickname: 'Bo' } }]),
      [`GET ${M}/circles/c-1/introductions`]: sampleOf(introductions.readCircleIntroductions),
    },
  },
  {
    name: 'combined circles',
    route: '/circle/combined',
    at: '/circle/combined?key=family',
    Component: CombinedScreen,
    answers: { [`GET ${M}/circles/combined/members`]: pageOf([sampleOf(circles.readCombinedMember)]) },
  },
  {
    name: 'a connection',
    route: '/connection/:id',
    at: '/connection/k-1',
    Component: ConnectionDetail,
    answers: {
      [`GET ${M}/connections/k-1`]: connectionSample,
      [`GET ${M}/connections/k-1/encounters`]: sampleOf(connections.readConnectionEncounters),
      [`GET ${M}/meet/active`]: sampleOf(meet.readActiveMeets),
    },
  },
  { name: "a connection's history", route: '/connection/:id/history', at: '/connection/k-1/history', Component: ConnectionHistory, answers: { [`GET ${M}/connections/k-1`]: connectionSample } },
  { name: 'an introduction', route: '/introduction/:id', at: '/introduction/in-1', Component: IntroductionScreen, answers: { [`GET ${M}/introductions/in-1`]: sampleOf(introductions.readIntroduction) } },
  { name: 'a join link', route: '/join/:token', at: '/join/Join_token_000000000000', Component: JoinScreen, answers: { [`GET ${M}/links/resolve/Join_token_000000000000`]: sampleOf(links.readLinkPreview) } },
  { name: 'a meeting', route: '/meet/:id', at: '/meet/mt-1', Component: MeetScreen, answers: { [`GET ${M}/meet/requests/mt-1`]: sampleOf(meet.readMeet) } },
  {
    name: "a circle's matching",
    route: '/orvantance/circle',
    at: '/orvantance/circle?scopeKind=CircleMembership&membershipId=m-1&identityId=i-1&name=Corner',
    Component: OrvantanceCircle,
    answers: { [`GET ${M}/orvantance/settings`]: SETTINGS },
  },
  {
    name: 'separation',
    route: '/orvantance/separation',
    at: '/orvantance/separation',
    Component: SeparationScreen,
    answers: { [`GET ${M}/orvantance/settings`]: SETTINGS, [`GET ${M}/orvantance/separation/stats`]: sampleOf(matching.readSeparationStats) },
  },
  {
    name: 'a chart reading',
    route: '/orvantance/chart/:engine',
    at: '/orvantance/chart/Astrology',
    Component: ChartScreen,
    answers: { [`GET ${M}/orvantance/settings`]: SETTINGS, [`GET ${M}/orvantance/engines/Astrology/reading`]: sampleOf(matching.readReading) },
  },
  { name: 'a match', route: '/orvantance/open/:id', at: '/orvantance/open/m-1', Component: OpenMatch, answers: { [`GET ${M}/orvantance/m-1`]: sampleOf(matching.readMatch) } },
  {
    name: 'a reveal',
    route: '/orvantance/reveal/:id',
    at: '/orvantance/reveal/m-1',
    Component: RevealRoute,
    answers: { [`GET ${M}/orvantance/m-1`]: sampleOf(matching.readMatch), [`GET ${M}/terms/t-1`]: sampleOf(terms.readTermDetail) },
  },
  { name: 'my code', route: '/barcode/show', at: '/barcode/show', Component: ShowCodeScreen, answers: { [`POST ${M}/barcodes`]: sampleOf(barcodes.readIssuedBarcode) } },
  { name: 'a conversation record', route: '/talk/session/:id', at: '/talk/session/s-1', Component: SessionScreen, answers: { [`GET ${M}/talk/sessions/s-1`]: sampleOf(talk.readTalkSession) } },
];

export const SCREENS = [...LIST_SCREENS, ...DETAIL_SCREENS];

/** The screen case of that name; a name no case has is a fault of the test. */
export function screenCaseNamed(name: string): ScreenCase {
  const found = SCREENS.find((entry) => entry.name === name);
  if (!found) throw new Error(`no screen case named ${name}`);
  return found;
}

