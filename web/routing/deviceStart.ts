import { pingServer } from '../api/ping.ts';
import { getOrCreateDeviceId } from '../platform/storage.ts';

let pinged = false;

/**
 * Tells the backend about this device once per page load, whatever the sign-in status.
 * Nothing is sent when `live` says the caller has gone before the id was known; failures
 * are ignored.
 */
export async function pingDeviceOnce(live: () => boolean = () => true): Promise<void> {
  const deviceId = await getOrCreateDeviceId();
  if (!live() || pinged) return;
  pinged = true;
  await pingServer(deviceId).catch(() => undefined);
}
