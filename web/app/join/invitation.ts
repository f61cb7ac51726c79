import type { LinkPlatform, LinkPreview, LinkTarget, RedemptionResult } from '../../api/links.ts';
import { isJoinToken } from '../../links/joinLinks.ts';
import { typeKey } from '../../state/circleModel.ts';
import { isLocalIdentityId, type Identity } from '../../state/identity.tsx';

// The rules of the invitation screen, kept apart from it so they can be read and tested as tables.

type Translate = (key: string, params?: Readonly<Record<string, string | number>>) => string;

/** Store listings of the phone apps, where "Get the app" sends a visitor. */
export const IOS_STORE_URL = 'https://apps.apple.com/app/orvantance-pellit/id6740000000';
export const ANDROID_STORE_URL = 'https://play.google.com/store/apps/details?id=com.orvantancepellit.app';

const APP_LINK_PREFIX = 'orvantancepellit://join/';
const FAILURE_KEY_PREFIX = 'app.barcodes.failed.';
const CIRCLE_TYPE = /^[A-Za-z]+$/;
const BACKEND_CODE = /^[a-z][a-z0-9]*(?:_[a-z0-9]+)*$/;

/** What a redemption that took leads to. */
export interface Joined {
  name: string;
  target: LinkTarget;
  id: string | null;
  already: boolean;
}

/** The chosen identity unless it is a placeholder (or no longer the member's), else the selected one. */
export function actingIdentity(chosenId: string | null, identities: readonly Identity[], selected: Identity | null): Identity | null {
  const chosen = chosenId === null || isLocalIdentityId(chosenId) ? undefined : identities.find((i) => i.id === chosenId);
  return chosen ?? selected ?? null;
}

/** A placeholder identity has no backend record to redeem as. */
export function canActAs(identity: Identity | null): identity is Identity {
  return identity !== null && !isLocalIdentityId(identity.id);
}

/**
 * The key of a backend failure code's text: `connection_self` reads `app.barcodes.failed.connectionSelf`.
 * Codes of any other shape have no text of their own (a code is never a path into the tables).
 */
export function failureKey(code: string | null): string | null {
  if (code === null) return `${FAILURE_KEY_PREFIX}other`;
  if (!BACKEND_CODE.test(code)) return null;
  return FAILURE_KEY_PREFIX + code.replace(/_([a-z0-9])/g, (_m, c: string) => c.toUpperCase());
}

/** The text of a redemption answered `failed`: the code's own text, else the server's words, else the generic text. */
export function redemptionFailureText(result: Pick<RedemptionResult, 'code' | 'error'>, t: Translate): string {
  const key = failureKey(result.code);
  if (key !== null) {
    const text = t(key);
    if (text !== key) return text;
  }
  return result.error ?? t('errors.generic');
}

export function joinedOf(result: RedemptionResult, preview: LinkPreview): Joined {
  return {
    name: result.name ?? preview.circleName ?? (preview.name || ''),
    target: preview.target,
    id: preview.target === 'circle' ? result.circleId : result.connectionId,
    already: result.status === 'already',
  };
}

export function joinedTitle(joined: Joined, t: Translate): string {
  if (joined.target === 'circle') return joined.already ? t('app.barcodes.status.alreadyIn') : t('app.links.joined', { name: joined.name });
  return joined.already ? t('app.barcodes.status.alreadyConnected') : t('app.links.connected', { name: joined.name });
}

/** Where "Open the circle" or "Open the connection" goes: its screen, or home without an id. */
export function joinedPath(joined: Joined, home: string): string {
  if (joined.id === null) return home;
  return `/${joined.target === 'circle' ? 'circle' : 'connection'}/${encodeURIComponent(joined.id)}`;
}

export function inviteTitle(preview: LinkPreview): string {
  return preview.target === 'circle' ? (preview.circleName ?? '') : preview.name;
}

export function inviteBody(preview: LinkPreview, t: Translate): string {
  if (preview.target !== 'circle') return t('app.links.identityInvite', { name: preview.name });
  return t('app.links.circleInvite', { name: preview.name, type: circleTypeText(preview.circleType, t), count: preview.circleMemberCount });
}

function circleTypeText(type: string | null, t: Translate): string {
  if (type === null || !CIRCLE_TYPE.test(type)) return '';
  const key = typeKey(type);
  const text = t(key);
  // A type newer than this client's tables reads better as the backend names it than as a key.
  return text === key ? type : text;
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
