import { always, answerOf, finite, items, key, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import type { ClientReport } from './players.ts';
import { apiPath, isApiError, request } from './request.ts';

export const readAppSession = shape({
  id: key(text),
  /** The backend's bond value, only a finite number; null when the answer carries none. */
  bond: finite,
  startedUtc: instant,
  lastSeenUtc: instant,
  endedUtc: instant,
});

export type AppSessionRecord = Read<typeof readAppSession>;

export const readBond = always(shape({ bond: finite }));

export const readJourney = items(shape({ firstSeenUtc: instant, lastSeenUtc: instant }));

export interface SessionOpening extends ClientReport {
  installId: string;
}

export type JourneyEntry = Read<typeof readJourney>[number];

function sessionRecord(answer: unknown): AppSessionRecord {
  return answerOf(readAppSession, answer, 'an app session');
}

export async function openSession(token: string, opening: SessionOpening): Promise<AppSessionRecord> {
  return sessionRecord(await request('/api/mobile/sessions/open', { method: 'POST', token, body: opening }));
}

/** True while the session lives; false once the backend says it has ended. */
export async function heartbeatSession(token: string, sessionId: string): Promise<boolean> {
  try {
    await request('/api/mobile/sessions/heartbeat', { method: 'POST', token, body: { sessionId } });
    return true;
  } catch (error) {
    if (isApiError(error) && error.code === 'session_ended') return false;
    throw error;
  }
}

/** The bond the backend now holds; null when its answer names no finite number. */
export async function reportBond(token: string, value: number): Promise<{ bond: number | null }> {
  return readBond(await request('/api/mobile/sessions/bond', { method: 'POST', token, body: { value } }));
}

export async function closeSession(token: string, sessionId: string): Promise<AppSessionRecord> {
  return sessionRecord(await request('/api/mobile/sessions/close', { method: 'POST', token, body: { sessionId } }));
}

export async function sessionDetail(token: string, id: string): Promise<AppSessionRecord> {
  return sessionRecord(await request(apiPath`/api/mobile/sessions/${id}`, { token }));
}

export async function myJourney(token: string): Promise<JourneyEntry[]> {
  return readJourney(await request('/api/mobile/sessions/journey', { token }));
}
