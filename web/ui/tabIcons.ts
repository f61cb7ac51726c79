import circles1 from '../assets/tabs/circles.png';
import circles2 from '../assets/tabs/circles@2x.png';
import circles3 from '../assets/tabs/circles@3x.png';
import connect1 from '../assets/tabs/connect.png';
import connect2 from '../assets/tabs/connect@2x.png';
import connect3 from '../assets/tabs/connect@3x.png';
import connections1 from '../assets/tabs/connections.png';
import connections2 from '../assets/tabs/connections@2x.png';
import connections3 from '../assets/tabs/connections@3x.png';
import identity1 from '../assets/tabs/identity.png';
import identity2 from '../assets/tabs/identity@2x.png';
import identity3 from '../assets/tabs/identity@3x.png';
import orvantance1 from '../assets/tabs/orvantance.png';
import orvantance2 from '../assets/tabs/orvantance@2x.png';
import orvantance3 from '../assets/tabs/orvantance@3x.png';

export type TabName = 'connect' | 'connections' | 'orvantance' | 'circles' | 'identity';

export interface TabIcon {
  /** Drawn size at 1x, in CSS pixels. */
  size: number;
  src: string;
  srcSet: string;
}

const icon = (size: number, x1: string, x2: string, x3: string): TabIcon => ({
  size,
  src: x1,
  srcSet: `${x1} 1x, ${x2} 2x, ${x3} 3x`,
});

export const TabIcons: Record<TabName, TabIcon> = {
  connect: icon(29, connect1, connect2, connect3),
  connections: icon(25, connections1, connections2, connections3),
  orvantance: icon(25, orvantance1, orvantance2, orvantance3),
  circles: icon(25, circles1, circles2, circles3),
  identity: icon(25, identity1, identity2, identity3),
};
