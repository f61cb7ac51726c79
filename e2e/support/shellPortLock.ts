// The shell suites listen on fixed loopback ports (the controller that the test page
// talks to, and the backend origin baked into the shell's client). Two checkouts running
// their suites on one machine would take each other's ports, so a shell suite first
// waits for a lock that every checkout on the machine shares.
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const LOCK_DIR = join(tmpdir(), 'orvantance-pellit-shell-suites.lock');
const OWNER_FILE = join(LOCK_DIR, 'owner');

function ownerAlive(): boolean {
  let pid: number;
  try {
    pid = Number(readFileSync(OWNER_FILE, 'utf8'));
  } catch {
    // Made but not yet written: its maker is alive for a moment more.
    return true;
  }
  if (!Number.isInteger(pid) || pid <= 0) return false;
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return (error as NodeJS.ErrnoException).code === 'EPERM';
  }
}

/** Waits until no other process holds the lock, then holds it until `release` is called. */
export async function holdShellPorts(): Promise<() => void> {
  let waitedSince: number | null = null;
  for (;;) {
    try {
      mkdirSync(LOCK_DIR);
      writeFileSync(OWNER_FILE, String(process.pid));
      // A slow run says where its time went.
      if (waitedSince !== null) console.log(`shell suite: waited ${Math.round((Date.now() - waitedSince) / 1000)} s for the other checkout`);
      return () => rmSync(LOCK_DIR, { recursive: true, force: true });
    } catch (error) {
      if ((error as NodeJS.ErrnoException).code !== 'EEXIST') throw error;
    }
    if (!ownerAlive()) {
      rmSync(LOCK_DIR, { recursive: true, force: true });
      continue;
    }
    if (waitedSince === null) {
      waitedSince = Date.now();
      console.log('shell suite: waiting for another checkout\'s shell suite to finish');
    }
    await new Promise((resolve) => setTimeout(resolve, 1_000));
  }
}
