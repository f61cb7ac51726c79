import { API_BASE_URL } from '../api/config.ts';
import { stripBidiControls } from '../i18n/bidi.ts';
import { Palette } from './theme/tokens.ts';

const DISC_COLOURS = [Palette.berry, Palette.forest, Palette.pine, Palette.umber] as const;

/** The disc colour for a seed: the same on every device, so a person keeps their colour. */
export function avatarColour(seed: string): string {
  let hash = 0;
  for (let i = 0; i < seed.length; i += 1) hash = (Math.imul(31, hash) + seed.charCodeAt(i)) >>> 0;
  return DISC_COLOURS[hash % DISC_COLOURS.length] as string;
}

/**
 * The seed of a person's (or a circle's) picture: their identity's id wherever it is known,
 * so the same member keeps one colour on every screen; else the id the screen has of them.
 */
export function avatarSeed(identityId: string | null | undefined, fallback: string | null | undefined): string {
  return identityId || fallback || '';
}

export function initialsOf(name: string | null | undefined): string {
  // A direction control is no letter: it would stand invisible in place of the initial.
  const words = stripBidiControls(name ?? '').trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  return words
    .slice(0, 2)
    .map((word) => String.fromCodePoint(word.codePointAt(0) ?? 63))
    .join('')
    .toUpperCase();
}

// Pictures that failed once are not asked for again while the page lives; a new address is.
const failedPictures = new Set<string>();

export function hasPictureFailed(url: string): boolean {
  return failedPictures.has(url);
}

export function notePictureFailed(url: string): void {
  failedPictures.add(url);
}

/** The backend's generated default pictures. */
export function isPlaceholderUrl(url: string | null | undefined): boolean {
  if (!url) return false;
  return url.startsWith(`${API_BASE_URL}/media/avatars/`) && url.endsWith('.png');
}

let avatarToken: string | null = null;

export function setAvatarToken(token: string | null): void {
  avatarToken = token;
}

export function getAvatarToken(): string | null {
  return avatarToken;
}

/** Sharing pictures with the backend's avatar pool is not part of this build. */
export function contributeAvatar(): void {}
