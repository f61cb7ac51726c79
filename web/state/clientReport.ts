import type { ClientReport } from '../api/players.ts';
import { APP_NAME, CHANGESET, describeDevice, hardwareId, MARKETING_VERSION } from '../api/request.ts';
import { getLocaleInForce } from '../i18n/index.ts';

export type { ClientReport };

/** What registration and every app-session open tell the backend about this client. */
export async function describeClient(): Promise<ClientReport> {
  const [device, hardware] = await Promise.all([describeDevice(), hardwareId()]);
  return {
    app: APP_NAME,
    appVersion: MARKETING_VERSION,
    changeset: CHANGESET,
    device: device.device,
    rawDevice: device.rawDevice,
    locale: getLocaleInForce(),
    hardwareId: hardware,
  };
}
