import { Outlet } from 'react-router';
import { useScreen } from '../../routing/routeTable.ts';
import { TabBar } from '../../tabs/TabBar.tsx';
import { useTabLinkRouting } from '../../tabs/useTabLinkRouting.ts';
import styles from '../../tabs/TabLayout.module.css';

export default function TabLayout() {
  useTabLinkRouting();
  const screen = useScreen();
  return (
    <div className={styles.column}>
      <TabBar screen={screen} />
      <div className={styles.content}>
        <Outlet />
      </div>
    </div>
  );
}
