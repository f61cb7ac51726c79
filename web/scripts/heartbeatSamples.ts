import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';

// The two heartbeat samples ride along in the export for the native sample player. Nothing
// in the page asks for them (the web view has no such player), so they are emitted here
// rather than imported, under the audio folder with their content hash in the name.

const AUDIO_DIR = 'assets/assets/audio/';
const SAMPLES = ['heartbeat-lub', 'heartbeat-dub'] as const;

export function sampleFiles(): { fileName: string; source: Buffer }[] {
  return SAMPLES.map((name) => {
    const source = readFileSync(new URL(`../assets/audio/${name}.wav`, import.meta.url));
    const hash = createHash('sha256').update(source).digest('hex').slice(0, 12);
    return { fileName: `${AUDIO_DIR}${name}.${hash}.wav`, source };
  });
}

export function heartbeatSamplesPlugin(): Plugin {
  return {
    name: 'op-heartbeat-samples',
    apply: 'build',
    generateBundle() {
      for (const { fileName, source } of sampleFiles()) this.emitFile({ type: 'asset', fileName, source });
    },
  };
}
