import { fieldsOf, finiteOf, textOf, type Fields } from './answer.ts';
import type { ClientReport } from './players.ts';
import { ApiError, apiPath, isApiError, request, utcInstantOrNull } from './request.ts';

export interface AppSessionRecord {
  id: string;
  /** The backend's bond value; null when the answer carries none. */
  bond: number | null;
  startedUtc: string | null;
  lastSeenUtc: string | null;
  endedUtc: string | null;
}

export interface SessionOpening extends ClientReport {
  installId: string;
}

export interface JourneyEntry {
  firstSeenUtc: string | null;
  lastSeenUtc: string | null;
  [field: string]: unknown;
}

function idOf(fields: Fields): string {
  const id = textOf(fields, 'id');
  if (id === null) throw new ApiError('parse', 'The app session has no id');
  return id;
}

/** Only a finite number is a bond. */
function bondOf(fields: Fields): number | null {
  return finiteOf(fields.bond);
}

function sessionRecord(answer: unknown): AppSessionRecord {
  const fields = fieldsOf(answer);
  return {
    id: idOf(fields),
    bond: bondOf(fields),
    startedUtc: utcInstantOrNull(textOf(fields, 'startedUtc')),
    lastSeenUtc: utcInstantOrNull(textOf(fields, 'lastSeenUtc')),
    endedUtc: utcInstantOrNull(textOf(fields, 'endedUtc')),
  };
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
  return { bond: bondOf(fieldsOf(await request('/api/mobile/sessions/bond', { method: 'POST', token, body: { value } }))) };
}

export async function closeSession(token: string, sessionId: string): Promise<AppSessionRecord> {
  return sessionRecord(await request('/api/mobile/sessions/close', { method: 'POST', token, body: { sessionId } }));
}

export async function sessionDetail(token: string, id: string): Promise<AppSessionRecord> {
  return sessionRecord(await request(apiPath`/api/mobile/sessions/${id}`, { token }));
}

export async function myJourney(token: string): Promise<JourneyEntry[]> {
  const answer = await request('/api/mobile/sessions/journey', { token });
  if (!Array.isArray(answer)) return [];
  return answer.map((entry) => {
    const fields = fieldsOf(entry);
    return {
      ...fields,
      firstSeenUtc: utcInstantOrNull(textOf(fields, 'firstSeenUtc')),
      lastSeenUtc: utcInstantOrNull(textOf(fields, 'lastSeenUtc')),
    };
  });
}
