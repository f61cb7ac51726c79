import { Outlet } from 'react-router';
import { TabBar } from '../../tabs/TabBar.tsx';
import { useTabLinkRouting } from '../../tabs/useTabLinkRouting.ts';
import styles from '../../tabs/TabLayout.module.css';

export default function TabLayout() {
  useTabLinkRouting();
  return (
    <div className={styles.column}>
      <TabBar />
      <div className={styles.content}>
        <Outlet />
      </div>
    </div>
  );
}
