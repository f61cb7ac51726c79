import { request } from './request.ts';

// Builds with push delivery register the device here; this build has none and never calls them.

export async function registerPushDevice(token: string | null, registration: Record<string, unknown>): Promise<void> {
  await request('/api/mobile/push/register', { method: 'POST', token, body: registration });
}

export async function unregisterPushDevice(token: string | null, deviceId: string): Promise<void> {
  await request('/api/mobile/push/unregister', { method: 'POST', token, body: { deviceId } });
}
