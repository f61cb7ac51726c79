import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import { circleParams, scopeParams, type CircleContext } from './scope.ts';

// The engines the client knows by key: their screens, reading keys and help topics. The
// backend may list others; they open the screen for any other engine.

export const BIRTH_CHART_ENGINES = ['Astrology', 'FourPillars', 'Jyotish', 'HumanDesign'] as const;
export type BirthChartEngineKey = (typeof BIRTH_CHART_ENGINES)[number];

export const KNOWN_ENGINES = ['Skills', 'Interests', 'Separation', 'Contacts', 'Music', ...BIRTH_CHART_ENGINES] as const;

// A map, not an object: a backend key such as `constructor` must not find a built-in.
const SCREENS: ReadonlyMap<string, string> = new Map([
  ['Skills', '/orvantance/skills'],
  ['Interests', '/orvantance/interests'],
  ['Separation', '/orvantance/separation'],
  ['Contacts', '/orvantance/contacts'],
  ['Music', '/orvantance/music'],
]);

const CHART_KEYS: Readonly<Record<BirthChartEngineKey, string>> = {
  Astrology: 'astrology',
  FourPillars: 'fourPillars',
  Jyotish: 'jyotish',
  HumanDesign: 'humanDesign',
};

export function isBirthChartEngineKey(key: string): key is BirthChartEngineKey {
  return (BIRTH_CHART_ENGINES as readonly string[]).includes(key);
}

export function isKnownEngineKey(key: string): boolean {
  return (KNOWN_ENGINES as readonly string[]).includes(key);
}

/** The segment of an engine's reading text keys. */
export function readingKeyOf(key: string): string {
  if (isBirthChartEngineKey(key)) return CHART_KEYS[key];
  return key.charAt(0).toLowerCase() + key.slice(1);
}

/** The help topic of a birth-chart engine's screen; other screens fix their own. */
export function chartHelpTopic(key: string): string | null {
  return isBirthChartEngineKey(key) ? CHART_KEYS[key] : null;
}

/** A screen address with its page-address parameters. */
export interface OrvantanceRoute {
  pathname: string;
  params: Record<string, string>;
}

export function routeHref(route: OrvantanceRoute): string {
  const query = new URLSearchParams(route.params).toString();
  return query === '' ? route.pathname : `${route.pathname}?${query}`;
}

function withScope(pathname: string, scope: OrvantanceScope, circle: CircleContext | null | undefined, extra: Record<string, string> = {}): OrvantanceRoute {
  return { pathname, params: { ...scopeParams(scope), ...circleParams(circle), ...extra } };
}

/** The screen of one engine in a scope (and the circle it was opened from). */
export function engineRoute(key: string, scope: OrvantanceScope, circle?: CircleContext | null): OrvantanceRoute {
  // The chart screen takes its engine as the address segment; the four keys need no encoding.
  if (isBirthChartEngineKey(key)) return withScope(`/orvantance/chart/${key}`, scope, circle);
  const screen = SCREENS.get(key);
  if (screen !== undefined) return withScope(screen, scope, circle);
  return withScope('/orvantance/external', scope, circle, { key });
}

export function birthChartRoute(scope: OrvantanceScope, circle?: CircleContext | null): OrvantanceRoute {
  return withScope('/orvantance/birth-chart', scope, circle);
}
