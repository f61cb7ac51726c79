import type { ReactNode } from 'react';
import { VOID_BACKGROUND } from '../ui/voidBackground.ts';

// Takes over from the page's blank view with the same colour, so mounting never flashes.
export default function RootLayout({ children }: { children?: ReactNode }) {
  return <div style={{ display: 'flex', flex: 1, backgroundColor: VOID_BACKGROUND }}>{children}</div>;
}
