import { withQuery } from '../api/query.ts';
import type { PaletteName } from '../ui/index.ts';

export type HubRowKey = 'chat' | 'voice' | 'video' | 'vr' | 'real';

export interface HubRow {
  key: HubRowKey;
  labelKey: string;
  dot: PaletteName;
  /** Where the row leads; null for a row that is not pressable yet. */
  href: string | null;
}

const pick = (mode: 'Text' | 'Voice' | 'Video') => withQuery('/talk/pick', { mode });

/** The hub's rows, in order. */
export const HUB_ROWS: readonly HubRow[] = [
  { key: 'chat', labelKey: 'app.connect.chat', dot: 'pine', href: pick('Text') },
  { key: 'voice', labelKey: 'app.connect.voice', dot: 'cyan', href: pick('Voice') },
  { key: 'video', labelKey: 'app.connect.video', dot: 'ultraviolet', href: pick('Video') },
  { key: 'vr', labelKey: 'app.connect.vr', dot: 'magenta', href: null },
  { key: 'real', labelKey: 'app.connect.real', dot: 'amber', href: '/nearby' },
];
