import { reader, text, type Reader } from '../platform/shape.ts';
import { isTimestampText, utcInstant } from './time.ts';

// Beside the time helpers rather than among the answer readers: the first screen reads no
// instant, and the readers' module loads with it.

/** A backend timestamp that reads as a date, as UTC text ready for `new Date`; else null. */
export const instant: Reader<string | null> = reader({ kind: 'instant' }, (value) => {
  const stamp = text(value);
  const utc = stamp === null || !isTimestampText(stamp) ? '' : utcInstant(stamp);
  return utc === '' || Number.isNaN(Date.parse(utc)) ? null : utc;
});
