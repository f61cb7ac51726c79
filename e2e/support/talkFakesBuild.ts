import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const REPO = fileURLToPath(new URL('../../', import.meta.url));
/** Beside the shipped export, never in it: the shell's asset table is made from web-build/ alone. */
export const TALK_FAKES_EXPORT = `${REPO}build/web-talk-fakes/`;

/**
 * Builds the client once more with the stand-in chat and video service behind the talk
 * adapter (no service is reachable from tests). Only this build carries the stand-in.
 */
export function buildTalkFakesExport(): string {
  execFileSync('npx', ['vite', 'build', '--config', 'web/vite.config.ts', '--logLevel', 'error'], {
    cwd: REPO,
    env: { ...process.env, OP_TALK_FAKES: '1', OP_WEB_OUT_DIR: TALK_FAKES_EXPORT },
    // Its output is kept for a failure, which then names it.
    stdio: 'pipe',
  });
  return TALK_FAKES_EXPORT;
}
