import { API_BASE_URL } from './config.ts';

// Fixed at build time; the client has no other source for its version.
export const MARKETING_VERSION = '1.0.0';
export const CHANGESET = 329;
export const APP_VERSION = `${MARKETING_VERSION} (${CHANGESET})`;
/** `app` at registration and app-session open (the player API sends a name of its own). */
export const APP_NAME = 'OrvantancePellitRN';
/** Player id of a player that the backend is to create. */
export const EMPTY_GUID = '00000000-0000-0000-0000-000000000000';
/** The offline demonstration mode stays off in this build. */
export const OFFLINE_DEMO = false;

/** The backend's own web pages. */
export const WebRoutes = {
  terms: `${API_BASE_URL}/Home/Terms`,
  privacy: `${API_BASE_URL}/Home/Privacy`,
  ethics: `${API_BASE_URL}/Home/Ethics`,
  login: `${API_BASE_URL}/Identity/Account/Login`,
  register: `${API_BASE_URL}/Identity/Account/Register`,
  manage: `${API_BASE_URL}/Identity/Account/Manage`,
} as const;
