import { Outlet } from 'react-router';
import styles from '../../../tabs/ConnectHub.module.css';

// The Connect stack: the notifications list opens above the hub, and going back returns to it.
export default function ConnectStack() {
  return (
    <div className={styles.stack}>
      <Outlet />
    </div>
  );
}
