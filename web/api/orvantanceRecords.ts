import {
  always,
  count,
  finite,
  flag,
  from,
  items,
  key,
  list,
  maybe,
  maybeFlag,
  oneOf,
  optional,
  or,
  reader,
  scalars,
  shape,
  text,
  textMap,
  texts,
  whereList,
  type Declared,
  type Read,
  type Reader,
} from './answer.ts';
import { instant } from './instant.ts';

// The records of the matching resource, each read by its declared shape. Settings and matches are
// read under their camel-case names; reveal entries and readings also under the same names with
// a capital first letter, which some backend versions send.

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

/** A field under its camel-case name, else under the same name with a capital first letter. */
function eitherCase<T>(name: string, of: Reader<T>): Reader<T> {
  return from([name, name.charAt(0).toUpperCase() + name.slice(1)], of);
}


// ---- settings ----

export const readEngineSetting = shape({
  key: or(text, ''),
  /** `birthChart` for the birth-chart engines. */
  group: or(text, ''),
  isImplemented: flag,
  isSetUp: flag,
  inputs: texts,
  setupUrl: text,
  /** Effective on or off in this scope. */
  on: flag,
  /** The scope's own choice; any text the backend sends outside the three counts as `inherit`. */
  state: or(text, 'inherit'),
  notifyLevel: or(text, ''),
  notifyOwn: text,
  hasShowPath: flag,
  showPath: flag,
  facets: texts,
  /** Null: the first of `facets` alone counts as on. */
  facetsOn: whereList(texts),
  /** Null while the facet choice is inherited; any other value is the scope's own choice. */
  facetsOwn: reader({ ...texts.declared, fallback: undefined }, (value) => (value === null || value === undefined ? null : texts(value))),
});

export type EngineSetting = Read<typeof readEngineSetting>;

/** One engine's settings, also from a value that is none (every field then as missing). */
export const normaliseEngineSetting = always(readEngineSetting);

export const readSettings = shape({
  threshold: or(text, ''),
  thresholdOwn: text,
  notifyLevel: or(text, ''),
  notifyOwn: text,
  openCount: or(count, 0),
  skillCount: or(count, 0),
  interestCount: or(count, 0),
  nearbyStrangers: flag,
  // Rows, routes and save keys all go by the key: engines without one are left out.
  engines: list(readEngineSetting, 'key'),
});

export type ScopeSettings = Read<typeof readSettings>;
export const normaliseSettings = always(readSettings);

// ---- matches and reveals ----

export const readMatchPerson = shape({ id: key(text), nickname: or(text, ''), imageUrl: maybe(text) });
export type MatchPerson = Read<typeof readMatchPerson>;

export const readMatchEngine = shape({
  key: eitherCase('key', or(text, '')),
  direction: eitherCase('direction', oneOf(['mine', 'theirs'] as const)),
  facet: eitherCase('facet', text),
});

export type MatchEngine = Read<typeof readMatchEngine>;

/** An item of a reveal: its arguments are texts, numbers and flags; anything else in them is left out. */
export const readRevealItem = always(shape({ kind: eitherCase('kind', or(text, 'unknown')), args: eitherCase('args', scalars) }));
export type RevealItem = Read<typeof readRevealItem>;

export const readRevealEntry = always(
  shape({
    engine: eitherCase('engine', or(text, '')),
    facet: eitherCase('facet', text),
    direction: eitherCase('direction', text),
    items: eitherCase('items', items(readRevealItem)),
  }),
);

export type RevealEntry = Read<typeof readRevealEntry>;

export type MatchContextKind = 'Circle' | 'NearbyInCircle' | 'Nearby' | 'GameSession' | 'Contacts' | 'Connection';

const matchFields = {
  id: or(text, ''),
  state: or(text, ''),
  myAnswer: text,
  other: shape({ id: or(text, ''), nickname: or(text, ''), imageUrl: maybe(text) }),
  otherPlayerId: or(text, ''),
  strength: or(finite, 0),
  contextKind: or(text, ''),
  contextName: text,
  engines: whereList(items(readMatchEngine)),
  revealed: flag,
  revealedByMe: flag,
  connectionId: text,
  // The identities a yes may name: chips are picked and keyed by id, each once.
  myIdentities: optional(list(readMatchPerson)),
  computedUtc: or(instant, ''),
  expiresUtc: or(instant, ''),
  reveal: whereList(items(readRevealEntry)),
};

const readMatchFields = shape(matchFields);

/** One orvantance between the member and another member, with the earlier states of it. */
export type OrvantanceMatch = Read<typeof readMatchFields> & { history?: OrvantanceMatch[] | null };

// The history holds matches: read by the same declaration, looked up when an entry is read.
const historyEntry: Reader<OrvantanceMatch | null> = reader(
  {
    kind: 'record',
    get fields() {
      return readMatch.declared.fields;
    },
  } as Declared,
  (value) => readMatch(value),
);

/** Every match the API returns, also those inside `history`. */
export const readMatch: Reader<OrvantanceMatch | null> = shape({ ...matchFields, history: optional(whereList(list(historyEntry))) });

/** A match, also from a value that is none. */
export const normaliseMatch = always(readMatch);

// ---- readings ----

// A weight sent as a numeric text counts as that number; anything else as 1.
const weight = reader({ kind: 'number', fallback: 1 }, (value) => {
  // Only a number or a text: turning a record into a number runs its own `valueOf`, which an
  // answer can spoil.
  const number = typeof value === 'number' || typeof value === 'string' ? Number(value) : NaN;
  return Number.isFinite(number) ? number : 1;
});

export const readReadingItem = always(
  shape({
    kind: eitherCase('kind', or(text, 'unknown')),
    focus: eitherCase('focus', text),
    individual: eitherCase('individual', or(maybeFlag, true)),
    date: eitherCase('date', text),
    weight: eitherCase('weight', weight),
    args: eitherCase('args', textMap),
  }),
);

export type ReadingItem = Read<typeof readReadingItem>;

export const readReadingLayer = always(shape({ kind: eitherCase('kind', or(text, 'general')), items: eitherCase('items', items(readReadingItem)) }));
export type ReadingLayer = Read<typeof readReadingLayer>;

export type ReadingState = 'ready' | 'resolving' | 'unavailable';

export const readReading = shape({
  engine: eitherCase('engine', or(text, '')),
  state: eitherCase('state', or(text, 'ready')),
  date: eitherCase('date', or(text, '')),
  zone: eitherCase('zone', text),
  summary: eitherCase('summary', textMap),
  layers: eitherCase('layers', items(readReadingLayer)),
});

export type EngineReading = Read<typeof readReading>;
export const normaliseReading = always(readReading);

// ---- separation statistics ----

/** A count is null when the backend does not count that step (or the answer is no count). */
export const readSeparationStats = shape({
  first: or(count, 0),
  second: or(count, 0),
  third: count,
  fourth: count,
  inCircleFirst: count,
  inCircleSecond: count,
  on: flag,
});

export type SeparationStats = Read<typeof readSeparationStats>;
export const normaliseSeparationStats = always(readSeparationStats);

// ---- skills and interests lists ----

export type TermKind = 'Skill' | 'Interest';

/** One entry of a scope's skills or interests list; a direction or weight outside the known values reads as the default. */
export const readScopeTerm = shape({
  termId: key(text),
  name: or(text, ''),
  englishName: or(text, ''),
  ancestors: texts,
  inherited: flag,
  sharedCount: or(count, 0),
  direction: maybe(oneOf(['Offer', 'Need', 'Both'] as const)),
  weight: maybe(oneOf([1, 2, 3] as const)),
});

export type ScopeTerm = Read<typeof readScopeTerm>;

/** One change of a scope's list; an `Add` of a listed term changes its direction or weight. */
export interface ScopeTermEntry {
  termId: string;
  mode: 'Add' | 'Remove';
  direction?: 'Offer' | 'Need' | 'Both';
  weight?: number;
}

/** The lists of a scope, one row a term; `resolved` is null where the answer holds no list. */
export const readScopeTerms = shape({ resolved: whereList(list(readScopeTerm, 'termId')), own: list(readScopeTerm, 'termId') });

export interface ScopeTerms {
  resolved: ScopeTerm[];
  own: ScopeTerm[];
}

/** The lists of a scope, an absent one as empty. */
export function normaliseScopeTerms(raw: unknown): ScopeTerms {
  const lists = readScopeTerms(raw);
  return { resolved: lists?.resolved ?? [], own: lists?.own ?? [] };
}
