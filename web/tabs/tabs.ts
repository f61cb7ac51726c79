import type { TabName } from '../ui/index.ts';

export interface TabEntry {
  name: TabName;
  /** The route group or file that the tab shows, under `(tabs)/`. */
  route: string;
  href: string;
  labelKey: string;
  /** Tinted pictures follow the focus colours; the others keep their own colours. */
  tinted: boolean;
}

/** The tab bar's entries, in order. */
export const TABS: readonly TabEntry[] = [
  { name: 'connect', route: '(connect)', href: '/', labelKey: 'app.tabs.connect', tinted: false },
  { name: 'connections', route: 'connections', href: '/connections', labelKey: 'app.tabs.connections', tinted: true },
  { name: 'orvantance', route: 'orvantance', href: '/orvantance', labelKey: 'app.tabs.orvantance', tinted: false },
  { name: 'circles', route: 'circles', href: '/circles', labelKey: 'app.tabs.circles', tinted: true },
  { name: 'identity', route: 'identity', href: '/identity', labelKey: 'app.tabs.identity', tinted: true },
];

/** The tab that shows a screen (its route file under web/app), or null for screens outside the tabs. */
export function focusedTab(screen: string | null): TabName | null {
  if (screen === null || !screen.startsWith('(tabs)/')) return null;
  const inTabs = screen.slice('(tabs)/'.length);
  const entry = TABS.find((tab) => inTabs === tab.route || inTabs.startsWith(`${tab.route}/`));
  return entry?.name ?? null;
}

/** A count as a badge shows it: capped at "99"; nothing at 0. */
export function badgeCount(count: number): string | null {
  if (!(count > 0)) return null;
  return count > 99 ? '99' : String(Math.floor(count));
}

/** The count on the hub's notifications button: "99+" above 99; nothing at 0. */
export function notificationsButtonCount(count: number): string | null {
  if (!(count > 0)) return null;
  return count > 99 ? '99+' : String(Math.floor(count));
}

export interface PresenceSummary {
  /** The identity that is findable nearby, if any. */
  enabledIdentity: unknown;
  nearbyActive: boolean;
  nearbyCount: number;
  /** This device has no location service, so no first position is coming. */
  noLocationService?: boolean;
}

export interface Caption {
  key: string;
  params?: { count: number };
  tone: 'secondary' | 'hero';
}

/** The caption of the hub's "Meet in real life" row. */
export function realLifeCaption({ enabledIdentity, nearbyActive, nearbyCount, noLocationService = false }: PresenceSummary): Caption {
  if (enabledIdentity === null || enabledIdentity === undefined) return { key: 'app.presence.rungOff', tone: 'secondary' };
  // Said as the nearby screen says it: no position will come to wait for.
  if (!nearbyActive && noLocationService) return { key: 'errors.locationUnavailable', tone: 'secondary' };
  if (!nearbyActive) return { key: 'app.presence.rungOn', tone: 'hero' };
  if (nearbyCount <= 0) return { key: 'app.presence.rungNobody', tone: 'hero' };
  if (nearbyCount === 1) return { key: 'app.presence.rungOne', tone: 'hero' };
  return { key: 'app.presence.rungMany', params: { count: nearbyCount }, tone: 'hero' };
}
