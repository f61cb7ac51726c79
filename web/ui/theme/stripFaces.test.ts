import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { LOCALES, PRODUCT_NAMES, type LocaleCode } from '../../i18n/locales.ts';
import { STRIP_FACES, stripFaceRules, stripFaceText, stripFontFamily } from './stripFaces.ts';

const KNOWN_TAGS = 'cmap head hhea hmtx maxp name OS/2 post cvt  fpgm glyf loca prep CFF VORG EBDT EBLC gasp hdmx kern LTSH PCLT VDMX vhea vmtx BASE GDEF GPOS GSUB EBSC JSTF MATH CBDT CBLC COLR CPAL SVG  sbix acnt avar bdat bloc bsln cvar fdsc feat fmtx fvar gvar hsty just lcar mort morx opbd prop trak Zapf Silf Glat Gloc Feat Sill';
const tagAt = (i: number) => KNOWN_TAGS.slice(i * 5, i * 5 + 4);

/** The code points a WOFF2 file's cmap maps to a glyph (formats 4 and 12, Windows Unicode). */
function mappedCodePoints(bytes: Buffer): Set<number> {
  if (bytes.toString('latin1', 0, 4) !== 'wOF2') throw new Error('not a WOFF2 file');
  const tables = bytes.readUInt16BE(12);
  const compressedSize = bytes.readUInt32BE(20);
  let at = 48;
  const base128 = () => {
    let value = 0;
    for (let i = 0; i < 5; i += 1) {
      const byte = bytes[at++] ?? 0;
      value = value * 128 + (byte & 0x7f);
      if ((byte & 0x80) === 0) return value;
    }
    throw new Error('bad UIntBase128');
  };
  const directory: { tag: string; length: number }[] = [];
  for (let t = 0; t < tables; t += 1) {
    const flags = bytes[at++] ?? 0;
    const tag = (flags & 0x3f) === 0x3f ? bytes.toString('latin1', at, (at += 4)) : tagAt(flags & 0x3f);
    const version = flags >> 6;
    const origLength = base128();
    const transformed = tag === 'glyf' || tag === 'loca' ? version !== 3 : version !== 0;
    directory.push({ tag, length: transformed ? base128() : origLength });
  }
  const data = brotliDecompressSync(bytes.subarray(at, at + compressedSize));
  let offset = 0;
  let cmap: Buffer | undefined;
  for (const table of directory) {
    if (table.tag === 'cmap') cmap = data.subarray(offset, offset + table.length);
    offset += table.length;
  }
  if (!cmap) throw new Error('no cmap');
  const found = new Set<number>();
  for (let r = 0; r < cmap.readUInt16BE(2); r += 1) {
    const record = 4 + r * 8;
    if (cmap.readUInt16BE(record) !== 3) continue;
    const sub = cmap.subarray(cmap.readUInt32BE(record + 4));
    const format = sub.readUInt16BE(0);
    if (format === 4) {
      const segments = sub.readUInt16BE(6) / 2;
      const ends = 14, starts = ends + segments * 2 + 2, deltas = starts + segments * 2, ranges = deltas + segments * 2;
      for (let s = 0; s < segments; s += 1) {
        const start = sub.readUInt16BE(starts + s * 2), end = sub.readUInt16BE(ends + s * 2);
        const delta = sub.readInt16BE(deltas + s * 2), range = sub.readUInt16BE(ranges + s * 2);
        for (let c = start; c <= end && c !== 0xffff; c += 1) {
          const glyph = range === 0 ? (c + delta) & 0xffff : sub.readUInt16BE(ranges + s * 2 + range + (c - start) * 2);
          if (glyph !== 0) found.add(c);
        }
      }
    } else if (format === 12) {
      for (let g = 0; g < sub.readUInt32BE(12); g += 1) {
        for (let c = sub.readUInt32BE(16 + g * 12); c <= sub.readUInt32BE(20 + g * 12); c += 1) found.add(c);
      }
    }
  }
  return found;
}

const WEB_DIR = join(import.meta.dirname, '..', '..');
const codePoints = (text: string) => new Set([...text].map((c) => c.codePointAt(0) ?? 0));

describe('the language strip faces', () => {
  // A changed strip name needs its face cut again (npm run fonts:strip -w web): else its new
  // letters would fall to the system font search again, or show in another face.
  it.each(Object.keys(STRIP_FACES))('%s: the committed face holds exactly the letters its range claims', (code) => {
    const face = STRIP_FACES[code as LocaleCode]!;
    const text = stripFaceText(code as LocaleCode);
    const mapped = mappedCodePoints(readFileSync(join(WEB_DIR, face.file)));
    expect(mapped).toEqual(codePoints(text));
    // Every letter of the name beyond Latin is in the face; the Latin ones (a middle dot among
    // them) stay with the platform font, as before.
    for (const c of codePoints(PRODUCT_NAMES[code as LocaleCode])) expect(mapped.has(c) || c <= 0x2ff, c.toString(16)).toBe(true);
    expect(stripFaceRules()).toContain(`font-family:"${face.family}";src:url("${face.url}") format("woff2");unicode-range:U+0020,`);
  });

  it('puts a strip face right after the Arabic face, and leaves every other entry as it was', () => {
    const stack = '"OP Arabic Script", system-ui, sans-serif';
    expect(stripFontFamily('th', undefined, stack)).toBe('"OP Arabic Script", "OP Strip Thai", system-ui, sans-serif');
    expect(stripFontFamily('zh-Hant', undefined, stack)).toBe('"OP Arabic Script", "OP Strip Traditional Chinese", system-ui, sans-serif');
    expect(stripFontFamily('ar', undefined, stack)).toBe(stack);
    expect(stripFontFamily('de', 'Poppins-SemiBold', stack)).toBe(`"Poppins-SemiBold", ${stack}`);
    expect(LOCALES.filter((code) => STRIP_FACES[code])).toEqual(['bn', 'th', 'ja', 'ko', 'zh-Hans', 'zh-Hant']);
  });
});
