import { createBackend, DEFAULT_HOST } from './server.ts';
import { keepState } from './stateFile.ts';

const DEFAULT_PORT = 8787;

function portFromEnv(raw: string | undefined): number {
  if (raw === undefined || raw === '') return DEFAULT_PORT;
  const port = Number(raw);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`PORT must be 0-65535, got ${raw}`);
  return port;
}

const backend = createBackend();
// The port first: a backend that cannot have it (another run's got there first) ends without
// touching the state file that run keeps. No request is read before the state is in place:
// the restore runs on from the listen, before the server turns to its connections.
const port = await backend.listen(portFromEnv(process.env.PORT));
// Only a local run names a state file (`make run`); tests always start from an empty backend.
const stateFile = process.env.OP_TEST_BACKEND_STATE ?? '';
const kept = stateFile === '' ? null : keepState(backend.store, stateFile);
if (kept) backend.onAnswer(kept.changed);
// Harnesses that start the backend on port 0 read the chosen port from this line.
console.log(`test backend listening on http://${DEFAULT_HOST}:${port}`);

// A stop reaches the server more than once: the whole process group gets it, and npm and tsx
// pass theirs on. The first one stops it; a later one must not end it before the state is kept.
let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    kept?.flush();
    void backend.close().finally(() => {
      kept?.flush();
      process.exit(0);
    });
  });
}
