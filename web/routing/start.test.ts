import { afterEach, describe, expect, it, vi } from 'vitest';
import { FONT_WAIT_MS, FONT_WARNING, loadFonts } from './start.ts';

const fontSetWithText = (load: (font: string, text?: string) => Promise<FontFace[]>) => ({ load }) as unknown as FontFaceSet;
const isStripFace = (font: string) => font.includes('"OP Strip ');

const fontSet = (load: (font: string) => Promise<FontFace[]>) => ({ load }) as unknown as FontFaceSet;
const loaded = [{} as FontFace];

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('loadFonts', () => {
  it('asks for the five faces and the strip faces with their names, and settles quietly once they are there', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const asked: string[] = [];
    await loadFonts(fontSetWithText(async (font, text) => (asked.push(text ? `${font} ${text}` : font), loaded)));
    expect(asked.filter((font) => !isStripFace(font))).toEqual([
      '16px "Poppins-Regular"',
      '16px "Poppins-Medium"',
      '16px "Poppins-SemiBold"',
      '16px "Poppins-Bold"',
      '16px "Poppins-ExtraBold"',
    ]);
    // A face with a unicode-range loads only for text in its range: each is asked with its name's letters.
    expect(asked.filter(isStripFace)).toEqual(
      expect.arrayContaining(['16px "OP Strip Thai" ' + ' ' + [...new Set('ออร์แวนแทนซ์เพลลิต')].sort().join('')]),
    );
    expect(asked.filter(isStripFace)).toHaveLength(6);
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['fail', () => Promise.reject(new Error('network'))],
    ['never settle', () => new Promise<FontFace[]>(() => undefined)],
  ])('never fails nor warns when the strip faces %s', async (_case, strip) => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const settled = vi.fn();
    void loadFonts(fontSet((font) => (isStripFace(font) ? strip() : Promise.resolve(loaded)))).then(settled);
    await vi.advanceTimersByTimeAsync(FONT_WAIT_MS);
    expect(settled).toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['a failed face', () => Promise.reject(new Error('network'))],
    ['a face the page does not have', (font: string) => Promise.resolve(font.includes('Bold') ? [] : loaded)],
  ])('settles with the warning after %s', async (_case, load) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    await loadFonts(fontSet(load));
    expect(warn).toHaveBeenCalledWith(FONT_WARNING, expect.any(Error));
  });

  it('loads each face set once, however often it is asked', async () => {
    const load = vi.fn(async () => loaded);
    const fonts = fontSet(load);
    const early = loadFonts(fonts);
    expect(loadFonts(fonts)).toBe(early);
    await early;
    await loadFonts(fonts);
    expect(load).toHaveBeenCalledTimes(11);
  });

  it('does not wait for a face that never settles', async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const settled = vi.fn();
    void loadFonts(fontSet(() => new Promise(() => undefined))).then(settled);
    await vi.advanceTimersByTimeAsync(FONT_WAIT_MS);
    expect(settled).toHaveBeenCalled();
    expect(warn).toHaveBeenCalledWith(FONT_WARNING, expect.any(Error));
  });
});
