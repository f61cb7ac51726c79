import type { LinkPlatform, LinkPreview, LinkTarget, RedemptionResult } from '../../api/links.ts';
import { apiPath } from '../../api/paths.ts';
import { isJoinToken } from '../../links/joinLinks.ts';
import { failureText } from '../../codes/failureText.ts';
import { circleTypeLabel } from '../../circles/circleModel.ts';

// The rules of the invitation screen, kept apart from it so they can be read and tested as tables.

type Translate = (key: string, params?: Readonly<Record<string, string | number>>) => string;

/** Store listings of the phone apps, where "Get the app" sends a visitor. */
export const IOS_STORE_URL = 'https://apps.apple.com/app/orvantance-pellit/id6740000000';
export const ANDROID_STORE_URL = 'https://play.google.com/store/apps/details?id=com.orvantancepellit.app';

const APP_LINK_PREFIX = 'orvantancepellit://join/';

/** What a redemption that took leads to. */
export interface Joined {
  name: string;
  target: LinkTarget;
  id: string | null;
  already: boolean;
}

export { actingIdentity, canActAs } from '../../state/identityState.ts';
export { failureKey } from '../../codes/failureText.ts';

/** The text of a redemption answered `failed`: the code's own text, else the server's words, else the generic text. */
export function redemptionFailureText(result: Pick<RedemptionResult, 'code' | 'error'>, t: Translate): string {
  return failureText(result.code, result.error, t, 'errors.generic');
}

export function joinedOf(result: RedemptionResult, preview: LinkPreview): Joined {
  return {
    // The inviter's name is no name for the circle joined.
    name: result.name || (preview.target === 'circle' ? preview.circleName : preview.name) || '',
    target: preview.target,
    id: preview.target === 'circle' ? result.circleId : result.connectionId,
    already: result.status === 'already',
  };
}

export function joinedTitle(joined: Joined, t: Translate): string {
  // Without a name to say it with, the line is the one a scanned code's row shows.
  if (joined.target === 'circle') {
    if (joined.already) return t('app.barcodes.status.alreadyIn');
    return joined.name !== '' ? t('app.links.joined', { name: joined.name }) : t('app.barcodes.status.joined');
  }
  if (joined.already) return t('app.barcodes.status.alreadyConnected');
  return joined.name !== '' ? t('app.links.connected', { name: joined.name }) : t('app.barcodes.status.connected');
}

/** Where "Open the circle" or "Open the connection" goes: its screen, or home without an id. */
export function joinedPath(joined: Joined, home: string): string {
  if (joined.id === null) return home;
  try {
    return joined.target === 'circle' ? apiPath`/circle/${joined.id}` : apiPath`/connection/${joined.id}`;
  } catch {
    return home; // an id such as ".." names no screen
  }
}

export function inviteTitle(preview: LinkPreview): string {
  return preview.target === 'circle' ? (preview.circleName ?? '') : preview.name;
}

/** Who invites to what; null when the preview names no inviter, or no kind of circle, to say it with. */
export function inviteBody(preview: LinkPreview, t: Translate): string | null {
  if (preview.name === '') return null;
  if (preview.target !== 'circle') return t('app.links.identityInvite', { name: preview.name });
  const type = circleTypeLabel(preview.circleType, t);
  if (type === '') return null;
  // Without a count the line is the one a scanned code of the circle shows.
  const count = preview.circleMemberCount;
  return count === null ? t('app.barcodes.invitedTo', { name: preview.name, type }) : t('app.links.circleInvite', { name: preview.name, type, count });
}

export function homePath(signedIn: boolean): string {
  return signedIn ? '/' : '/onboarding/welcome';
}

export function visitorPlatform(userAgent: string): LinkPlatform {
  if (/iPhone|iPad|iPod/.test(userAgent)) return 'ios';
  if (/Android/.test(userAgent)) return 'android';
  return 'other';
}

/** The store listing for a platform; the Android one carries the token, so the app can pick it up after install. */
export function storeListingUrl(platform: LinkPlatform, joinToken: string): string {
  if (platform !== 'android') return IOS_STORE_URL;
  return `${ANDROID_STORE_URL}&referrer=${encodeURIComponent(`op_token=${joinToken}`)}`;
}

/**
 * The app's own address for an invitation, or null for a route parameter that is no join
 * token: such text must not be handed to whatever program claims the scheme.
 */
export function appLinkUrl(joinToken: string): string | null {
  return isJoinToken(joinToken) ? APP_LINK_PREFIX + joinToken : null;
}
