#!/usr/bin/env node
// Writes the two heartbeat samples, "lub" and "dub": 16-bit PCM, mono, 48 kHz.
// Each is a low thump whose pitch falls as it fades, with a short knock on top,
// fading to silence well before the end. Deterministic: run again after a
// change and commit the WAV files it writes beside itself.
import { writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const RATE = 48_000;

const SAMPLES = [
  // name, length, thump pitch from -> to (Hz), pitch fall and amplitude decay (s), peak
  { name: 'heartbeat-lub', ms: 800, from: 64, to: 38, fall: 0.06, decay: 0.075, peak: 0.8 },
  { name: 'heartbeat-dub', ms: 560, from: 74, to: 46, fall: 0.05, decay: 0.055, peak: 0.6 },
];

function thump({ ms, from, to, fall, decay, peak }) {
  const count = Math.round((RATE * ms) / 1000);
  const out = new Float64Array(count);
  const attack = 0.006;
  const tail = 0.05 * RATE; // last 50 ms: a fade to exact silence
  let phase = 0;
  let knock = 0;
  for (let i = 0; i < count; i += 1) {
    const t = i / RATE;
    const frequency = to + (from - to) * Math.exp(-t / fall);
    phase += (2 * Math.PI * frequency) / RATE;
    knock += (2 * Math.PI * frequency * 2.7) / RATE;
    const rise = t < attack ? 0.5 - 0.5 * Math.cos((Math.PI * t) / attack) : 1;
    const body = Math.sin(phase) * Math.exp(-t / decay);
    const click = 0.22 * Math.sin(knock) * Math.exp(-t / (decay / 5));
    const end = i >= count - tail ? (count - 1 - i) / tail : 1;
    out[i] = rise * end * (body + click);
  }
  let max = 0;
  for (const v of out) max = Math.max(max, Math.abs(v));
  return out.map((v) => (v / max) * peak);
}

function wav(samples) {
  const data = samples.length * 2;
  const bytes = Buffer.alloc(44 + data);
  bytes.write('RIFF', 0, 'ascii');
  bytes.writeUInt32LE(36 + data, 4);
  bytes.write('WAVE', 8, 'ascii');
  bytes.write('fmt ', 12, 'ascii');
  bytes.writeUInt32LE(16, 16); // format chunk size
  bytes.writeUInt16LE(1, 20); // PCM
  bytes.writeUInt16LE(1, 22); // mono
  bytes.writeUInt32LE(RATE, 24);
  bytes.writeUInt32LE(RATE * 2, 28); // bytes per second
  bytes.writeUInt16LE(2, 32); // bytes per frame
  bytes.writeUInt16LE(16, 34); // bits per sample
  bytes.write('data', 36, 'ascii');
  bytes.writeUInt32LE(data, 40);
  samples.forEach((v, i) => bytes.writeInt16LE(Math.max(-32768, Math.min(32767, Math.round(v * 32767))), 44 + i * 2));
  return bytes;
}

const here = dirname(fileURLToPath(import.meta.url));
for (const sample of SAMPLES) writeFileSync(join(here, `${sample.name}.wav`), wav(thump(sample)));
