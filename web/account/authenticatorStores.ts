// The store pages of the two recommended authenticator apps: build settings, read when the
// client is built (env AUTHENTICATOR_ENTE_URL and AUTHENTICATOR_GOOGLE_URL). The pages for
// Android devices serve every platform. Only https addresses are accepted; a setting that
// is refused fails the build with the reason.

export interface AuthenticatorStorePages {
  ente: string;
  google: string;
}

export const DEFAULT_AUTHENTICATOR_STORE_PAGES: AuthenticatorStorePages = {
  ente: 'https://play.google.com/store/apps/details?id=io.ente.auth',
  google: 'https://play.google.com/store/apps/details?id=com.google.android.apps.authenticator2',
};

function storePage(name: string, raw: string | undefined, fallback: string): string {
  const value = (raw ?? '').trim() || fallback;
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw new Error(`${name} must be an https address, got ${value}`);
  }
  if (url.protocol !== 'https:') throw new Error(`${name} must be an https address, got ${value}`);
  return url.toString();
}

export function resolveAuthenticatorStorePages(env: Record<string, string | undefined>): AuthenticatorStorePages {
  return {
    ente: storePage('AUTHENTICATOR_ENTE_URL', env.AUTHENTICATOR_ENTE_URL, DEFAULT_AUTHENTICATOR_STORE_PAGES.ente),
    google: storePage('AUTHENTICATOR_GOOGLE_URL', env.AUTHENTICATOR_GOOGLE_URL, DEFAULT_AUTHENTICATOR_STORE_PAGES.google),
  };
}
