import type { CSSProperties } from 'react';
import { Spacing } from '../ui/index.ts';

/** One block of a circle screen. */
export const section: CSSProperties = { display: 'flex', flexDirection: 'column', gap: Spacing.two };
export const buttonRow: CSSProperties = { display: 'flex', flexWrap: 'wrap', gap: Spacing.two };
