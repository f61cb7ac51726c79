// Texts that members write (names, titles, messages) reach the screen beside our own texts.
// The explicit direction controls in them (embeddings, overrides, isolates) would reorder
// what stands around them: "Ann" + RLO + "gnp.exe" reads "Annexe.png", and an override left
// open in a name reverses the rest of the sentence it is put into.

/** FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE: a value between them keeps to itself. */
export const FSI = '\u2068';
export const PDI = '\u2069';

const CONTROLS = /[\u202A-\u202E\u2066-\u2069]/;
const CONTROLS_ALL = /[\u202A-\u202E\u2066-\u2069]/g;

// Letters of the right-to-left scripts and the marks RLM and ALM (Hebrew to Arabic Extended-A,
// their presentation forms, and the right-to-left blocks outside the basic plane).
const RIGHT_TO_LEFT = /[\u0590-\u08FF\u200F\uFB1D-\uFDFF\uFE70-\uFEFF\u{10800}-\u{10FFF}\u{1E800}-\u{1EFFF}]/u;

/** The text without any explicit direction control: for a member's text shown on its own. */
export function stripBidiControls(text: string): string {
  return CONTROLS.test(text) ? text.replace(CONTROLS_ALL, '') : text;
}

/**
 * The text without embeddings and overrides, its isolates kept only as matched pairs (an
 * unmatched PDI dropped, an isolate left open closed at the end). Sentences that we built
 * keep their own isolates this way, while nothing in the text can reach outside it.
 */
export function balanceBidiControls(text: string): string {
  if (!CONTROLS.test(text)) return text;
  let out = '';
  let open = 0;
  for (let i = 0; i < text.length; i += 1) {
    const c = text.charCodeAt(i);
    if (c >= 0x202a && c <= 0x202e) continue;
    if (c === 0x2069) {
      if (open === 0) continue;
      open -= 1;
    } else if (c >= 0x2066 && c <= 0x2068) {
      open += 1;
    }
    out += text[i];
  }
  return out + PDI.repeat(open);
}

// A link in a message that is shared goes on to programs that find links in text; an isolate
// mark beside it could be taken into the link. Left to right from end to end, it reads the
// same in either direction without one.
const PLAIN_LINK = /^[a-z][a-z0-9+.-]*:\/\/[\x21-\x7e]+[A-Za-z0-9/]$/i;

/**
 * A value as it is put into a sentence of a locale of that direction. Isolated unless that
 * changes nothing: in a left-to-right sentence, a value without right-to-left letters or
 * direction controls lies at the sentence's own level either way.
 */
export function isolateValue(value: string, rtl: boolean): string {
  const clean = balanceBidiControls(value);
  const plain = !RIGHT_TO_LEFT.test(clean) && !CONTROLS.test(clean);
  if (plain && (!rtl || PLAIN_LINK.test(clean))) return clean;
  return `${FSI}${clean}${PDI}`;
}
