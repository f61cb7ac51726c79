// Which routes a member may see in each sign-in status. The root stack declares its screens
// by name: a folder with a layout of its own is one screen named after the folder (`talk`,
// `onboarding`, `(tabs)`); any other route is named by its file (`connection/[id]/index`).

export type AuthStatus = 'loading' | 'signedIn' | 'signedOut';
export type Guard = 'signedIn' | 'signedOut' | null;

export interface StackScreen {
  name: string;
  guard: Guard;
}

/** The root stack's screens in declaration order; the first allowed one is where a status change lands. */
export const ROOT_STACK: readonly StackScreen[] = [
  ...[
    '(tabs)',
    'connection/[id]/index',
    'connection/[id]/history',
    'meet/[id]',
    'introduction/[id]',
    'orvantance/circle',
    'orvantance/settings',
    'orvantance/skills',
    'orvantance/interests',
    'orvantance/separation',
    'orvantance/birth-chart',
    'orvantance/chart/[engine]',
    'orvantance/contacts',
    'orvantance/music',
    'orvantance/external',
    'orvantance/open/index',
    'orvantance/open/[id]',
    'orvantance/reveal/[id]',
    'circle/create',
    'identity/[id]',
    'account/index',
    'account/email',
    'account/password',
    'account/two-factor',
    'account/verify',
    'talk',
  ].map((name) => ({ name, guard: 'signedIn' as const })),
  { name: 'onboarding', guard: 'signedOut' },
  { name: 'language', guard: null },
];

/** Where each status starts: the anchor of its first allowed screen. */
const FIRST_ALLOWED: Record<Exclude<AuthStatus, 'loading'>, string> = {
  signedIn: '/',
  signedOut: '/onboarding/welcome',
};

/** The guard of a route file (relative to web/app, without `.tsx`); undeclared routes have none. */
export function guardOf(routeFile: string): Guard {
  for (const screen of ROOT_STACK) {
    if (routeFile === screen.name || routeFile.startsWith(`${screen.name}/`)) return screen.guard;
  }
  return null;
}

/** Whether a route file may be shown in a status; nothing is shown while the status is loading. */
export function isAllowed(routeFile: string, status: AuthStatus): boolean {
  if (status === 'loading') return false;
  const guard = guardOf(routeFile);
  return guard === null || guard === status;
}

/** Where a member lands whose sign-in the start found lost: back to the log-in, not the welcome. */
export const LOST_SIGN_IN_PATH = '/onboarding/log-in';

export function firstAllowedPath(status: Exclude<AuthStatus, 'loading'>, signInLost = false): string {
  return status === 'signedOut' && signInLost ? LOST_SIGN_IN_PATH : FIRST_ALLOWED[status];
}
