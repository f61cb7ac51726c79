import type { CannedAnswers } from './canned.ts';
import { parseCannedAnswer } from './canned.ts';
import type { RequestLog } from './requestLog.ts';
import { Router } from './router.ts';

export const CONTROL_PREFIX = '/__control';

export interface ControlTargets {
  canned: CannedAnswers;
  log: RequestLog;
  resetState: () => void;
}

/** The test's remote control: canned answers, the request log and a full reset. */
export function controlRouter({ canned, log, resetState }: ControlTargets): Router {
  const ok = { status: 200, body: { ok: true } };
  return new Router()
    .add('POST', `${CONTROL_PREFIX}/canned`, ({ body }) => {
      canned.set(parseCannedAnswer(body));
      return ok;
    })
    .add('DELETE', `${CONTROL_PREFIX}/canned`, () => {
      canned.clear();
      return ok;
    })
    .add('GET', `${CONTROL_PREFIX}/requests`, () => ({ status: 200, body: log.list() }))
    .add('DELETE', `${CONTROL_PREFIX}/requests`, () => {
      log.clear();
      return ok;
    })
    .add('POST', `${CONTROL_PREFIX}/reset`, () => {
      resetState();
      canned.clear();
      log.clear();
      return ok;
    });
}
