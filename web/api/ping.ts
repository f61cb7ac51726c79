import { request } from './request.ts';

/** Tells the backend that this device runs the client: once a start, signed in or not. */
export async function pingServer(deviceId: string): Promise<void> {
  await request('/api/mobile/ping', { method: 'POST', body: { deviceId } });
}
