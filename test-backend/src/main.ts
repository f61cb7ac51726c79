import { createBackend, DEFAULT_HOST } from './server.ts';

const DEFAULT_PORT = 8787;

function portFromEnv(raw: string | undefined): number {
  if (raw === undefined || raw === '') return DEFAULT_PORT;
  const port = Number(raw);
  if (!Number.isInteger(port) || port < 0 || port > 65535) throw new Error(`PORT must be 0-65535, got ${raw}`);
  return port;
}

const backend = createBackend();
const port = await backend.listen(portFromEnv(process.env.PORT));
// Harnesses that start the backend on port 0 read the chosen port from this line.
console.log(`test backend listening on http://${DEFAULT_HOST}:${port}`);

for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.once(signal, () => {
    void backend.close().finally(() => process.exit(0));
  });
}
