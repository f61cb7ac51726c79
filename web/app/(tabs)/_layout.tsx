import { Outlet } from 'react-router';
import { useScreen } from '../../routing/routeTable.ts';
import { TabBar } from '../../tabs/TabBar.tsx';
import { useTabLinkRouting } from '../../tabs/useTabLinkRouting.ts';

const column = { display: 'flex', flexDirection: 'column', flex: 1, minWidth: 0, minHeight: 0 } as const;
const content = { display: 'flex', flex: 1, minHeight: 0, minWidth: 0 } as const;

export default function TabLayout() {
  useTabLinkRouting();
  const screen = useScreen();
  return (
    <div style={column}>
      <TabBar screen={screen} />
      <div style={content}>
        <Outlet />
      </div>
    </div>
  );
}
