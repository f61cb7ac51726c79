// The talk area's libraries load with the talk area: nothing of them in the first screen's
// files, and the stand-in service of the end-to-end build never in the shipped export.
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const EXPORT = fileURLToPath(new URL('../../web-build/', import.meta.url));
const read = (path: string) => readFileSync(`${EXPORT}${path.replace(/^\//, '')}`, 'utf8');

describe('the talk area in the export', () => {
  it('keeps the chat and video libraries out of the first screen and the stand-in out of the export', () => {
    const page = read('index.html');
    const first = [...page.matchAll(/(?:src|href)="(\/assets\/[^"]+\.(?:js|css))"/g)].map((m) => m[1] as string);
    expect(first.length).toBeGreaterThan(0);
    for (const file of first) {
      const text = read(file);
      // Our own theme sheet names the widgets' variables; the widgets' own rules stay out.
      expect(text, file).not.toMatch(/StreamVideoClient|StreamChat|\.str-chat__message-bubble|\.str-video__participant-view/);
    }
    const assets = readdirSync(`${EXPORT}assets`).filter((f) => f.endsWith('.js'));
    const all = assets.map((f) => read(`assets/${f}`));
    expect(all.some((text) => text.includes('StreamVideoClient'))).toBe(true);
    expect(all.some((text) => text.includes('__opTalkFakes') || text.includes('op-fake-channel'))).toBe(false);
  });
});
