import { countOf, fieldsOf, finiteOf, isRecord, recordsOf, recordsWithIds, type Fields } from './answer.ts';
import { utcInstant } from './time.ts';

// The records of the matching resource and how its answers are made safe to read. Settings and
// matches are read under their camel-case names; reveal entries and readings also under the
// same names with a capital first letter, which some backend versions send.

export const SCOPE_KINDS = ['Member', 'Identity', 'CircleMembership', 'Nearby'] as const;
export type ScopeKind = (typeof SCOPE_KINDS)[number];

/** Where a setting applies: the account, one identity, one circle membership, or nearby as an identity. */
export interface OrvantanceScope {
  scopeKind: ScopeKind;
  scopeId: string;
}

export const ORVANTANCE_THRESHOLDS = ['Low', 'Medium', 'High', 'Perfect', 'Off'] as const;
export type Threshold = (typeof ORVANTANCE_THRESHOLDS)[number];

export const ORVANTANCE_NOTIFY_LEVELS = ['Never', 'Quietly', 'Immediately'] as const;
export type NotifyLevel = (typeof ORVANTANCE_NOTIFY_LEVELS)[number];

/** Sent in place of a level (or a facet choice) to drop the scope's own value. */
export const INHERIT = 'Inherit';
export type Inherit = typeof INHERIT;

export type EngineState = 'inherit' | 'on' | 'off';

export const FACETS = ['Friendship', 'Work', 'Chemistry'] as const;
export type Facet = (typeof FACETS)[number];

export interface EngineSetting {
  key: string;
  /** `birthChart` for the birth-chart engines. */
  group: string;
  isImplemented: boolean;
  isSetUp: boolean;
  inputs: string[];
  setupUrl: string | null;
  /** Effective on or off in this scope. */
  on: boolean;
  /** The scope's own choice; any text the backend sends outside the three counts as `inherit`. */
  state: EngineState | string;
  notifyLevel: NotifyLevel | string;
  notifyOwn: NotifyLevel | string | null;
  hasShowPath: boolean;
  showPath: boolean;
  facets: string[];
  /** Null: the first of `facets` alone counts as on. */
  facetsOn: string[] | null;
  /** Null while the facet choice is inherited. */
  facetsOwn: unknown;
}

export interface ScopeSettings {
  threshold: Threshold | string;
  thresholdOwn: Threshold | string | null;
  notifyLevel: NotifyLevel | string;
  notifyOwn: NotifyLevel | string | null;
  openCount: number;
  skillCount: number;
  interestCount: number;
  nearbyStrangers: boolean;
  engines: EngineSetting[];
}

export interface MatchPerson {
  id: string;
  nickname: string;
  imageUrl?: string | null;
}

export interface MatchEngine {
  key: string;
  direction: 'mine' | 'theirs' | null;
  facet: string | null;
}

export interface RevealItem {
  kind: string;
  args: Fields;
}

export interface RevealEntry {
  engine: string;
  facet: string | null;
  direction: 'low' | 'high' | string | null;
  items: RevealItem[];
}

export type MatchContextKind = 'Circle' | 'NearbyInCircle' | 'Nearby' | 'GameSession' | 'Contacts' | 'Connection';

/** One orvantance between the member and another member; fields the client does not know pass through. */
export interface OrvantanceMatch {
  [field: string]: unknown;
  id: string;
  state: 'Open' | 'Connected' | string;
  myAnswer?: 'Yes' | 'No' | string | null;
  other?: MatchPerson | null;
  otherPlayerId: string;
  strength: number;
  contextKind: MatchContextKind | string;
  contextName?: string | null;
  engines: MatchEngine[] | null;
  revealed: boolean;
  revealedByMe: boolean;
  connectionId?: string | null;
  myIdentities?: MatchPerson[];
  computedUtc: string;
  expiresUtc: string;
  reveal: RevealEntry[] | null;
  history?: OrvantanceMatch[] | null;
}

export type ReadingState = 'ready' | 'resolving' | 'unavailable';

export interface ReadingItem {
  kind: string;
  focus: string | null;
  individual: boolean;
  date: string | null;
  weight: number;
  args: Record<string, string>;
}

export interface ReadingLayer {
  kind: string;
  items: ReadingItem[];
}

export interface EngineReading {
  engine: string;
  state: ReadingState | string;
  date: string;
  zone: string | null;
  summary: Record<string, string>;
  layers: ReadingLayer[];
}

export interface SeparationStats {
  first: number;
  second: number;
  third: number | null;
  fourth: number | null;
  inCircleFirst: number | null;
  inCircleSecond: number | null;
  on: boolean;
}

export type TermKind = 'Skill' | 'Interest';

/** One entry of a scope's skills or interests list. */
export interface ScopeTerm {
  termId: string;
  name: string;
  englishName: string;
  ancestors: string[];
  inherited: boolean;
  sharedCount: number;
  direction?: 'Offer' | 'Need' | 'Both';
  weight?: number;
}

/** One change of a scope's list; an `Add` of a listed term changes its direction or weight. */
export interface ScopeTermEntry {
  termId: string;
  mode: 'Add' | 'Remove';
  direction?: 'Offer' | 'Need' | 'Both';
  weight?: number;
}

export interface ScopeTerms {
  resolved: ScopeTerm[];
  own: ScopeTerm[];
}

// ---- reading fields under either spelling ----

/** A field under its camel-case name, else under the same name with a capital first letter. */
export function eitherCase(fields: Fields, name: string): unknown {
  const camel = fields[name];
  if (camel !== undefined && camel !== null) return camel;
  return fields[name.charAt(0).toUpperCase() + name.slice(1)];
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' ? value : null;
}

function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function texts(value: unknown): string[] {
  return listOf(value).filter((entry): entry is string => typeof entry === 'string');
}

/** Every value of an object as text; anything that is not an object becomes an empty one. */
export function textValues(value: unknown): Record<string, string> {
  if (!isRecord(value)) return {};
  const out: Record<string, string> = {};
  for (const [name, entry] of Object.entries(value)) {
    out[name] = typeof entry === 'string' ? entry : entry === null || entry === undefined ? '' : typeof entry === 'object' ? JSON.stringify(entry) : String(entry);
  }
  return out;
}

// ---- settings ----

export function normaliseEngineSetting(raw: unknown): EngineSetting {
  const f = fieldsOf(raw);
  return {
    key: textOr(f.key, ''),
    group: textOr(f.group, ''),
    isImplemented: f.isImplemented === true,
    isSetUp: f.isSetUp === true,
    inputs: texts(f.inputs),
    setupUrl: textOrNull(f.setupUrl),
    on: f.on === true,
    state: textOr(f.state, 'inherit'),
    notifyLevel: textOr(f.notifyLevel, ''),
    notifyOwn: textOrNull(f.notifyOwn),
    hasShowPath: f.hasShowPath === true,
    showPath: f.showPath === true,
    facets: texts(f.facets),
    facetsOn: Array.isArray(f.facetsOn) ? texts(f.facetsOn) : null,
    facetsOwn: f.facetsOwn ?? null,
  };
}

export function normaliseSettings(raw: unknown): ScopeSettings {
  const f = fieldsOf(raw);
  return {
    threshold: textOr(f.threshold, ''),
    thresholdOwn: textOrNull(f.thresholdOwn),
    notifyLevel: textOr(f.notifyLevel, ''),
    notifyOwn: textOrNull(f.notifyOwn),
    openCount: countOf(f.openCount) ?? 0,
    skillCount: countOf(f.skillCount) ?? 0,
    interestCount: countOf(f.interestCount) ?? 0,
    nearbyStrangers: f.nearbyStrangers === true,
    // Rows, routes and save keys all go by the key: engines without one are left out.
    engines: recordsWithIds(f.engines, 'key').map(normaliseEngineSetting),
  };
}

// ---- matches and reveals ----

function normaliseRevealEntry(raw: unknown): RevealEntry {
  const f = fieldsOf(raw);
  return {
    engine: textOr(eitherCase(f, 'engine'), ''),
    facet: textOrNull(eitherCase(f, 'facet')),
    direction: textOrNull(eitherCase(f, 'direction')),
    items: listOf(eitherCase(f, 'items')).map((item) => {
      const fields = fieldsOf(item);
      const args = eitherCase(fields, 'args');
      return { kind: textOr(eitherCase(fields, 'kind'), 'unknown'), args: isRecord(args) ? args : {} };
    }),
  };
}

function normaliseMatchEngine(raw: Fields): MatchEngine {
  const direction = eitherCase(raw, 'direction');
  return {
    key: textOr(eitherCase(raw, 'key'), ''),
    direction: direction === 'mine' || direction === 'theirs' ? direction : null,
    facet: textOrNull(eitherCase(raw, 'facet')),
  };
}

function normalisePerson(raw: Fields): MatchPerson {
  const imageUrl = textOrNull(raw.imageUrl);
  return { id: textOr(raw.id, ''), nickname: textOr(raw.nickname, ''), ...(imageUrl === null ? {} : { imageUrl }) };
}

/** Every match the API returns, also those inside `history`. */
export function normaliseMatch(raw: unknown): OrvantanceMatch {
  const f = fieldsOf(raw);
  const match = { ...f } as OrvantanceMatch;
  if (typeof f.computedUtc === 'string') match.computedUtc = utcInstant(f.computedUtc);
  if (typeof f.expiresUtc === 'string') match.expiresUtc = utcInstant(f.expiresUtc);
  // The screens read these without further checks: anything of another shape is left out.
  match.id = textOr(f.id, '');
  match.otherPlayerId = textOr(f.otherPlayerId, '');
  match.contextName = textOrNull(f.contextName);
  match.connectionId = textOrNull(f.connectionId);
  match.revealed = f.revealed === true;
  match.revealedByMe = f.revealedByMe === true;
  match.strength = finiteOf(f.strength) ?? 0;
  match.other = isRecord(f.other) ? normalisePerson(f.other) : null;
  if (f.myIdentities !== undefined) match.myIdentities = recordsOf(f.myIdentities).map(normalisePerson);
  match.engines = Array.isArray(f.engines) ? recordsOf(f.engines).map(normaliseMatchEngine) : null;
  match.reveal = Array.isArray(f.reveal) ? f.reveal.map(normaliseRevealEntry) : null;
  if (f.history !== undefined) match.history = Array.isArray(f.history) ? recordsWithIds(f.history).map(normaliseMatch) : null;
  return match;
}

// ---- readings ----

function normaliseReadingItem(raw: unknown): ReadingItem {
  const f = fieldsOf(raw);
  const focus = textOrNull(eitherCase(f, 'focus'));
  const individual = eitherCase(f, 'individual');
  const weight = Number(eitherCase(f, 'weight') ?? 1);
  return {
    kind: textOr(eitherCase(f, 'kind'), 'unknown'),
    focus: focus === '' ? null : focus,
    individual: typeof individual === 'boolean' ? individual : true,
    date: textOrNull(eitherCase(f, 'date')),
    weight: Number.isFinite(weight) ? weight : 1,
    args: textValues(eitherCase(f, 'args')),
  };
}

export function normaliseReading(raw: unknown): EngineReading {
  const f = fieldsOf(raw);
  return {
    engine: textOr(eitherCase(f, 'engine'), ''),
    state: textOr(eitherCase(f, 'state'), 'ready'),
    date: textOr(eitherCase(f, 'date'), ''),
    zone: textOrNull(eitherCase(f, 'zone')),
    summary: textValues(eitherCase(f, 'summary')),
    layers: listOf(eitherCase(f, 'layers')).map((layer) => {
      const fields = fieldsOf(layer);
      return { kind: textOr(eitherCase(fields, 'kind'), 'general'), items: listOf(eitherCase(fields, 'items')).map(normaliseReadingItem) };
    }),
  };
}

// ---- separation statistics ----

/** A count is null when the backend does not count that step (or the answer is no count). */
export function normaliseSeparationStats(raw: unknown): SeparationStats {
  const f = fieldsOf(raw);
  return {
    first: countOf(f.first) ?? 0,
    second: countOf(f.second) ?? 0,
    third: countOf(f.third),
    fourth: countOf(f.fourth),
    inCircleFirst: countOf(f.inCircleFirst),
    inCircleSecond: countOf(f.inCircleSecond),
    on: f.on === true,
  };
}

// ---- skills and interests lists ----

const DIRECTIONS = ['Offer', 'Need', 'Both'] as const;

function normaliseScopeTerm(raw: unknown): ScopeTerm {
  const f = fieldsOf(raw);
  const term: ScopeTerm = {
    termId: textOr(f.termId, ''),
    name: textOr(f.name, ''),
    englishName: textOr(f.englishName, ''),
    ancestors: texts(f.ancestors),
    inherited: f.inherited === true,
    sharedCount: countOf(f.sharedCount) ?? 0,
  };
  const direction = DIRECTIONS.find((d) => d === f.direction);
  if (direction) term.direction = direction;
  if (f.weight === 1 || f.weight === 2 || f.weight === 3) term.weight = f.weight;
  return term;
}

/** A direction or weight outside the known values is left out, so it reads as the default. */
export function normaliseScopeTerms(raw: unknown): ScopeTerms {
  const f = fieldsOf(raw);
  const entries = (value: unknown) => recordsOf(value).map(normaliseScopeTerm);
  return { resolved: entries(f.resolved), own: entries(f.own) };
}
