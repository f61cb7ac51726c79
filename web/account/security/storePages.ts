import type { AuthenticatorStorePages } from '../authenticatorStores.ts';

declare const __OP_AUTHENTICATOR_STORE_PAGES__: AuthenticatorStorePages;

/** The store pages this client was built with. */
export const AUTHENTICATOR_STORE_PAGES: AuthenticatorStorePages = __OP_AUTHENTICATOR_STORE_PAGES__;
