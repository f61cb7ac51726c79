import { setTimeout as sleep } from 'node:timers/promises';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError, type Reply } from '../http.ts';
import type { MemoryStore } from '../store.ts';
import { connectionsFor } from './connections.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { matchesFor } from './matches.ts';
import { pendingReading, READING_ENGINES, sampleReading } from './orvantanceReadings.ts';
import { oneOf, orvantanceScopesFor, type ResolvedScope } from './orvantanceScopes.ts';
import type { Resource } from './resource.ts';
import { scopeTermsFor } from './scopeTerms.ts';

const THRESHOLDS = ['Low', 'Medium', 'High', 'Perfect', 'Off'];
const NOTIFY_LEVELS = ['Never', 'Quietly', 'Immediately'];
const STATES = ['inherit', 'on', 'off'];
const INHERIT = 'Inherit';
const CHANGES = ['threshold', 'notifyLevel', 'engines', 'nearbyStrangers'] as const;
const CALLS = ['load', 'save', 'stats', 'compare', 'reading'] as const;
const READING_STATES = ['ready', 'resolving', 'unavailable'];
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const MAX_DELAY_MS = 60_000;

// The account's defaults when nothing is set: every engine on, in-app notifications.
const DEFAULT_THRESHOLD = 'Medium';
const DEFAULT_NOTIFY = 'Quietly';

type Call = (typeof CALLS)[number];

interface EngineDef {
  key: string;
  group: string;
  isImplemented: boolean;
  isSetUp: boolean;
  inputs: string[];
  setupUrl: string | null;
  facets: string[];
  hasShowPath: boolean;
}

const ALL_FACETS = ['Friendship', 'Work', 'Chemistry'];

function engine(key: string, group: string, init: Partial<EngineDef> = {}): EngineDef {
  return { key, group, isImplemented: true, isSetUp: true, inputs: [], setupUrl: null, facets: ALL_FACETS, hasShowPath: false, ...init };
}

const DEFAULT_ENGINES: readonly EngineDef[] = [
  engine('Skills', 'terms', { inputs: ['terms'], isSetUp: false, facets: ['Work', 'Friendship'] }),
  engine('Interests', 'terms', { inputs: ['terms'], isSetUp: false }),
  engine('Separation', 'graph', { facets: ['Friendship', 'Work'], hasShowPath: true }),
  engine('Contacts', 'contacts', { inputs: ['contacts'], isSetUp: false, facets: [] }),
  engine('Music', 'taste', { inputs: ['music'], isSetUp: false, isImplemented: false }),
  engine('Astrology', 'birthChart', { inputs: ['birthChart'], isSetUp: false }),
  engine('FourPillars', 'birthChart', { inputs: ['birthChart'], isSetUp: false }),
  engine('Jyotish', 'birthChart', { inputs: ['birthChart'], isSetUp: false }),
  engine('HumanDesign', 'birthChart', { inputs: ['birthChart'], isSetUp: false }),
];

interface OwnEngine {
  state?: 'on' | 'off';
  notifyLevel?: string;
  showPath?: boolean;
  facets?: string[];
}

interface OwnValues {
  threshold?: string;
  notifyLevel?: string;
  nearbyStrangers?: boolean;
  engines: Map<string, OwnEngine>;
}

interface PlayerMatching {
  engines: EngineDef[];
  /** Set by a test; otherwise counted from the matches and the scope's lists. */
  openCount?: number;
  skillCount?: number;
  interestCount?: number;
  /** Own values by scope key (`Kind|id`). */
  scopes: Map<string, OwnValues>;
}

interface Delay {
  call: Call;
  /** For saves: only a save of this change (`threshold`, `notifyLevel`, `engines`, `nearbyStrangers`). */
  field?: string;
  ms: number;
  /** Uses left; undefined means for good. */
  times?: number;
}

/** What a test set for one engine's reading: a state, no reading at all, or a reading as sent. */
type ReadingControl = { state: string } | { missing: true } | { reading: unknown };

interface SeparationCounts {
  first: number;
  second: number;
  third: number | null;
  fourth: number | null;
  /** How many of the first and second are in a circle, by membership id. */
  circles: Map<string, { first: number; second: number }>;
}

interface MatchingState {
  players: Map<string, PlayerMatching>;
  delays: Delay[];
  readings: Map<string, Map<string, ReadingControl>>;
  separation: Map<string, SeparationCounts>;
}

function engineDef(value: unknown): EngineDef {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) throw new HttpError(400, 'each engine is a JSON object', 'invalid_control');
  const f = value as Fields;
  const texts = (field: string): string[] | undefined => {
    const list = f[field];
    if (list === undefined) return undefined;
    if (!Array.isArray(list) || list.some((x) => typeof x !== 'string')) throw new HttpError(400, `${field} is a list of texts`, 'invalid_control');
    return list as string[];
  };
  const init: Partial<EngineDef> = {};
  const isImplemented = booleanField(f, 'isImplemented');
  const isSetUp = booleanField(f, 'isSetUp');
  const hasShowPath = booleanField(f, 'hasShowPath');
  const inputs = texts('inputs');
  const facets = texts('facets');
  if (isImplemented !== undefined) init.isImplemented = isImplemented;
  if (isSetUp !== undefined) init.isSetUp = isSetUp;
  if (hasShowPath !== undefined) init.hasShowPath = hasShowPath;
  if (inputs !== undefined) init.inputs = inputs;
  if (facets !== undefined) init.facets = facets;
  if (f.setupUrl !== undefined) init.setupUrl = textField(f, 'setupUrl') ?? null;
  return engine(requiredText(f, 'key'), textField(f, 'group') ?? 'other', init);
}

/**
 * The matching resource: settings per scope with the backend's inheritance (an identity
 * falls back to the account; a circle membership and nearby fall back to their identity),
 * the engine catalogue, the separation statistics and the comparison of a connection.
 * Every setting answers its effective value and the scope's own (null while inherited);
 * `Inherit` (engine state `inherit`) drops the own value.
 *
 * Tests set a player up with PUT /__control/players/:playerId/orvantance {engines?: [{key,
 * group?, isImplemented?, isSetUp?, inputs?, setupUrl?, facets?, hasShowPath?}], openCount?,
 * skillCount?, interestCount?}, read the own values of every scope with GET on the same path,
 * and slow answers down with POST /__control/orvantance/delays {call: load|save|stats|compare|reading,
 * field?, ms, times?} (DELETE drops every delay).
 *
 * Readings: a set-up birth-chart engine answers a ready reading written for the day (the
 * `date` query, else today in UTC); one that is not set up answers `unavailable`; any other
 * engine, one that is not implemented or not listed, 404 `reading_not_found`. Tests override
 * one engine with PUT /__control/players/:playerId/orvantance/readings/:engine {state:
 * ready|resolving|unavailable} | {missing: true} | {reading: <sent as it is>}. Separation
 * statistics: PUT /__control/players/:playerId/orvantance/separation {first?, second?,
 * third?, fourth? (null: not counted), circles?: {membershipId: {first, second}}}. A delayed save takes effect when it
 * arrives and answers the settings as they were then, after the delay.
 */
export const orvantance: Resource = (router, store, control) => {
  const auth = authFor(store);
  const { resolve } = orvantanceScopesFor(store);
  const lists = scopeTermsFor(store);
  const matches = matchesFor(store);
  const connections = connectionsFor(store);
  const state = store.slice<MatchingState>(
    'orvantance',
    () => ({ players: new Map(), delays: [], readings: new Map(), separation: new Map() }),
    { notKept: ['delays'] },
  );

  function matchingOf(playerId: string): PlayerMatching {
    let found = state().players.get(playerId);
    if (!found) {
      found = { engines: DEFAULT_ENGINES.map((e) => ({ ...e })), scopes: new Map() };
      state().players.set(playerId, found);
    }
    return found;
  }

  function ownOf(matching: PlayerMatching, key: string): OwnValues {
    let own = matching.scopes.get(key);
    if (!own) {
      own = { engines: new Map() };
      matching.scopes.set(key, own);
    }
    return own;
  }

  function firstSet<T>(matching: PlayerMatching, chain: string[], read: (own: OwnValues) => T | undefined): T | undefined {
    for (const key of chain) {
      const value = matching.scopes.get(key);
      const found = value === undefined ? undefined : read(value);
      if (found !== undefined) return found;
    }
    return undefined;
  }

  function settingsView(player: Player, scope: ResolvedScope) {
    const matching = matchingOf(player.playerId);
    const own = matching.scopes.get(scope.chain[0] as string);
    const chain = scope.chain;
    return {
      threshold: firstSet(matching, chain, (o) => o.threshold) ?? DEFAULT_THRESHOLD,
      thresholdOwn: own?.threshold ?? null,
      notifyLevel: firstSet(matching, chain, (o) => o.notifyLevel) ?? DEFAULT_NOTIFY,
      notifyOwn: own?.notifyLevel ?? null,
      openCount: matching.openCount ?? matches.openCount(player.playerId),
      skillCount: matching.skillCount ?? lists.resolved(chain, 'Skill').length,
      interestCount: matching.interestCount ?? lists.resolved(chain, 'Interest').length,
      nearbyStrangers: own?.nearbyStrangers ?? false,
      engines: matching.engines.map((def) => {
        const mine = own?.engines.get(def.key);
        const inherited = <T>(read: (e: OwnEngine) => T | undefined) => firstSet(matching, chain, (o) => {
          const entry = o.engines.get(def.key);
          return entry === undefined ? undefined : read(entry);
        });
        const listed = def.key === 'Interests' ? 'Interest' : 'Skill';
        return {
          ...def,
          // A terms engine is set up once its list holds a term.
          isSetUp: def.isSetUp || (def.inputs.includes('terms') && lists.resolved(chain, listed).length > 0),
          on: (inherited((e) => e.state) ?? 'on') === 'on',
          state: mine?.state ?? 'inherit',
          notifyLevel: inherited((e) => e.notifyLevel) ?? DEFAULT_NOTIFY,
          notifyOwn: mine?.notifyLevel ?? null,
          showPath: inherited((e) => e.showPath) ?? false,
          facetsOn: inherited((e) => e.facets) ?? null,
          facetsOwn: mine?.facets ?? null,
        };
      }),
    };
  }

  function levelOrInherit(value: unknown, allowed: readonly string[], field: string): string {
    if (typeof value !== 'string') throw new HttpError(400, `${field} must be a text.`, 'invalid_field');
    return value === INHERIT ? INHERIT : oneOf(value, allowed, field);
  }

  function applyEngine(matching: PlayerMatching, own: OwnValues, value: unknown): void {
    if (!Array.isArray(value) || value.length !== 1) throw new HttpError(400, 'Send one engine at a time.', 'invalid_field');
    const entry = value[0];
    if (typeof entry !== 'object' || entry === null || Array.isArray(entry)) throw new HttpError(400, 'An engine entry is an object.', 'invalid_field');
    const fields = entry as Fields;
    const def = matching.engines.find((e) => e.key === fields.key);
    if (!def) throw new HttpError(404, 'There is no such engine.', 'engine_not_found');
    if (!def.isImplemented) throw new HttpError(409, 'That engine is not available yet.', 'engine_not_implemented');
    const stateText = oneOf(textField(fields, 'state'), STATES, 'state');
    const next: OwnEngine = { ...own.engines.get(def.key) };
    if (stateText === 'inherit') delete next.state;
    else next.state = stateText as 'on' | 'off';
    if (fields.notifyLevel !== undefined) {
      const level = levelOrInherit(fields.notifyLevel, NOTIFY_LEVELS, 'notifyLevel');
      if (level === INHERIT) delete next.notifyLevel;
      else next.notifyLevel = level;
    }
    const showPath = booleanField(fields, 'showPath');
    if (showPath !== undefined) {
      if (!def.hasShowPath) throw new HttpError(400, 'That engine has no such switch.', 'invalid_field');
      next.showPath = showPath;
    }
    const facets = textField(fields, 'facets');
    if (facets !== undefined) {
      if (facets === INHERIT) delete next.facets;
      else {
        const list = facets === '' ? [] : facets.split(',');
        if (list.some((f) => !def.facets.includes(f)) || new Set(list).size !== list.length) {
          throw new HttpError(400, `facets are some of ${def.facets.join(', ')}.`, 'invalid_field');
        }
        next.facets = list;
      }
    }
    own.engines.set(def.key, next);
  }

  function applyChange(player: Player, scope: ResolvedScope, body: Fields): string {
    const named = CHANGES.filter((field) => body[field] !== undefined);
    if (named.length !== 1) throw new HttpError(400, 'Send exactly one change.', 'one_change');
    const field = named[0] as (typeof CHANGES)[number];
    const matching = matchingOf(player.playerId);
    const own = ownOf(matching, scope.chain[0] as string);
    switch (field) {
      case 'threshold': {
        const level = levelOrInherit(body.threshold, THRESHOLDS, 'threshold');
        if (level === INHERIT) delete own.threshold;
        else own.threshold = level;
        break;
      }
      case 'notifyLevel': {
        const level = levelOrInherit(body.notifyLevel, NOTIFY_LEVELS, 'notifyLevel');
        if (level === INHERIT) delete own.notifyLevel;
        else own.notifyLevel = level;
        break;
      }
      case 'nearbyStrangers':
        own.nearbyStrangers = booleanField(body, 'nearbyStrangers') as boolean;
        break;
      case 'engines':
        applyEngine(matching, own, body.engines);
        break;
    }
    return field;
  }

  /** Takes the delay for a call (and the change it makes), using up one of its uses. */
  function delayFor(call: Call, field?: string): number {
    const delays = state().delays;
    const matches = (d: Delay) => d.call === call && (d.field === undefined || d.field === field);
    const found = delays.find((d) => matches(d) && d.times !== undefined) ?? delays.find((d) => matches(d) && d.times === undefined);
    if (!found) return 0;
    if (found.times !== undefined) {
      found.times -= 1;
      if (found.times === 0) state().delays = delays.filter((d) => d !== found);
    }
    return found.ms;
  }

  async function later(call: Call, reply: Reply, field?: string): Promise<Reply> {
    const ms = delayFor(call, field);
    if (ms > 0) await sleep(ms);
    return reply;
  }

  router
    .add('GET', '/api/mobile/orvantance/settings', (ctx) => {
      const player = auth.requireToken(ctx);
      const scope = resolve(player, ctx.query.get('scope') ?? undefined, ctx.query.get('id') ?? undefined);
      return later('load', { status: 200, body: settingsView(player, scope) });
    })
    .add('PUT', '/api/mobile/orvantance/settings', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const scope = resolve(player, textField(body, 'scopeKind'), textField(body, 'scopeId'));
      const field = applyChange(player, scope, body);
      return later('save', { status: 200, body: settingsView(player, scope) }, field);
    })
    .add('GET', '/api/mobile/orvantance/engines', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: matchingOf(player.playerId).engines };
    })
    .add('GET', '/api/mobile/orvantance/separation/stats', (ctx) => {
      const player = auth.requireToken(ctx);
      const scope = resolve(player, ctx.query.get('scope') ?? undefined, ctx.query.get('id') ?? undefined);
      const separation = settingsView(player, scope).engines.find((e) => e.key === 'Separation');
      // Counted from the account's connections: the same whichever identity asks.
      const counts = state().separation.get(player.playerId);
      const circle = scope.kind === 'CircleMembership' ? (counts?.circles.get(scope.id) ?? { first: 0, second: 0 }) : null;
      const body = {
        first: counts?.first ?? 0,
        second: counts?.second ?? 0,
        third: counts?.third ?? null,
        fourth: counts?.fourth ?? null,
        inCircleFirst: circle?.first ?? null,
        inCircleSecond: circle?.second ?? null,
        on: separation?.on ?? false,
      };
      return later('stats', { status: 200, body });
    })
    .add('GET', '/api/mobile/orvantance/engines/:key/reading', (ctx) => {
      const player = auth.requireToken(ctx);
      const key = ctx.params.key ?? '';
      const date = ctx.query.get('date');
      if (date !== null && !DAY.test(date)) throw new HttpError(400, 'date is YYYY-MM-DD.', 'invalid_field');
      const nowMs = date === null ? Date.now() : Date.parse(`${date}T12:00:00Z`);
      // Date.parse rolls 2026-02-31 over into March: a day that does not exist is refused.
      if (Number.isNaN(nowMs) || (date !== null && new Date(nowMs).toISOString().slice(0, 10) !== date)) {
        throw new HttpError(400, 'date is YYYY-MM-DD.', 'invalid_field');
      }
      const notFound = () => new HttpError(404, 'There is no reading for this engine.', 'reading_not_found');
      const set = state().readings.get(player.playerId)?.get(key);
      if (set !== undefined) {
        if ('missing' in set) throw notFound();
        if ('reading' in set) return later('reading', { status: 200, body: set.reading });
        if (set.state !== 'ready') return later('reading', { status: 200, body: pendingReading(key, set.state as 'resolving' | 'unavailable', nowMs) });
      }
      const def = matchingOf(player.playerId).engines.find((e) => e.key === key);
      if (!def || !def.isImplemented || !READING_ENGINES.has(key)) throw notFound();
      const body = def.isSetUp || set !== undefined ? sampleReading(key, nowMs) : pendingReading(key, 'unavailable', nowMs);
      return later('reading', { status: 200, body });
    })
    .add('POST', '/api/mobile/connections/:id/compare', (ctx) => {
      const player = auth.requireToken(ctx);
      const connectionId = ctx.params.id ?? '';
      const seen = connections.seenBy(connectionId, player.playerId);
      if (!seen) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
      if (seen.status !== 'Accepted') throw new HttpError(409, 'Only connected members compare.', 'not_connected');
      const reveal = [{ engine: 'Separation', facet: 'Friendship', direction: null, items: [{ kind: 'paths', args: { count: 1 } }] }];
      const engines = [{ key: 'Separation', direction: null, facet: 'Friendship' }];
      // Kept as a match of the pair, so the reveal screen can fetch it; shown once both asked.
      const compared = matchesFor(store).compare(connectionId, player.playerId, seen.otherPlayerId, { engines, reveal });
      const body = {
        id: compared.id,
        state: 'Connected',
        myAnswer: 'Yes',
        other: seen.other,
        otherPlayerId: seen.otherPlayerId,
        strength: 80,
        contextKind: 'Connection',
        contextName: null,
        engines,
        revealed: compared.revealed,
        revealedByMe: true,
        connectionId,
        myIdentities: [],
        computedUtc: compared.computedUtc,
        expiresUtc: compared.expiresUtc,
        reveal: compared.revealed ? reveal : null,
        history: null,
      };
      return later('compare', { status: 200, body });
    });

  control
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/orvantance`, (ctx) => {
      const playerId = ctx.params.playerId ?? '';
      if (!auth.findPlayer(playerId)) throw new HttpError(404, 'No such player', 'player_not_found');
      const body = jsonBody(ctx);
      const matching = matchingOf(playerId);
      if (body.engines !== undefined) {
        if (!Array.isArray(body.engines)) throw new HttpError(400, 'engines is a list', 'invalid_control');
        matching.engines = body.engines.map(engineDef);
      }
      for (const field of ['openCount', 'skillCount', 'interestCount'] as const) {
        const value = numberField(body, field);
        if (value !== undefined) matching[field] = value;
      }
      return { status: 200, body: { ok: true } };
    })
    .add('GET', `${CONTROL_PREFIX}/players/:playerId/orvantance`, (ctx) => {
      const matching = matchingOf(ctx.params.playerId ?? '');
      const scopes = Object.fromEntries(
        [...matching.scopes].map(([key, own]) => [
          key,
          { threshold: own.threshold ?? null, notifyLevel: own.notifyLevel ?? null, nearbyStrangers: own.nearbyStrangers ?? null, engines: Object.fromEntries(own.engines) },
        ]),
      );
      return { status: 200, body: { scopes } };
    })
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/orvantance/readings/:engine`, (ctx) => {
      const playerId = ctx.params.playerId ?? '';
      if (!auth.findPlayer(playerId)) throw new HttpError(404, 'No such player', 'player_not_found');
      const body = jsonBody(ctx);
      let set: ReadingControl;
      if (body.missing === true) set = { missing: true };
      else if (body.reading !== undefined) set = { reading: body.reading };
      else set = { state: oneOf(textField(body, 'state'), READING_STATES, 'state') };
      let readings = state().readings.get(playerId);
      if (!readings) {
        readings = new Map();
        state().readings.set(playerId, readings);
      }
      readings.set(ctx.params.engine ?? '', set);
      return { status: 200, body: { ok: true } };
    })
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/orvantance/separation`, (ctx) => {
      const playerId = ctx.params.playerId ?? '';
      if (!auth.findPlayer(playerId)) throw new HttpError(404, 'No such player', 'player_not_found');
      const body = jsonBody(ctx);
      const count = (value: unknown, field: string): number => {
        if (typeof value !== 'number' || !Number.isInteger(value) || value < 0) throw new HttpError(400, `${field} is a count`, 'invalid_control');
        return value;
      };
      const countOrNull = (value: unknown, field: string): number | null => (value === null || value === undefined ? null : count(value, field));
      const circles = new Map<string, { first: number; second: number }>();
      if (body.circles !== undefined) {
        if (typeof body.circles !== 'object' || body.circles === null || Array.isArray(body.circles)) throw new HttpError(400, 'circles is an object', 'invalid_control');
        for (const [membershipId, value] of Object.entries(body.circles as Fields)) {
          const f = (typeof value === 'object' && value !== null ? value : {}) as Fields;
          circles.set(membershipId, { first: count(f.first, 'first'), second: count(f.second, 'second') });
        }
      }
      state().separation.set(playerId, {
        first: count(body.first ?? 0, 'first'),
        second: count(body.second ?? 0, 'second'),
        third: countOrNull(body.third, 'third'),
        fourth: countOrNull(body.fourth, 'fourth'),
        circles,
      });
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/orvantance/delays`, (ctx) => {
      const body = jsonBody(ctx);
      const call = oneOf(textField(body, 'call'), CALLS, 'call') as Call;
      const ms = numberField(body, 'ms');
      const times = numberField(body, 'times');
      if (ms === undefined || !Number.isInteger(ms) || ms < 0 || ms > MAX_DELAY_MS) throw new HttpError(400, `ms is 0-${MAX_DELAY_MS}`, 'invalid_control');
      if (times !== undefined && (!Number.isInteger(times) || times < 1)) throw new HttpError(400, 'times is a positive integer', 'invalid_control');
      const field = textField(body, 'field');
      state().delays.push({ call, ms, ...(field === undefined ? {} : { field }), ...(times === undefined ? {} : { times }) });
      return { status: 200, body: { ok: true } };
    })
    .add('DELETE', `${CONTROL_PREFIX}/orvantance/delays`, () => {
      state().delays = [];
      return { status: 200, body: { ok: true } };
    });
};
