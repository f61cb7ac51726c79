import { Outlet } from 'react-router';
import { Colors } from '../../../ui/index.ts';

// The Connect stack: the notifications list opens above the hub, and going back returns to it.
export default function ConnectStack() {
  return (
    <div style={{ display: 'flex', flex: 1, minWidth: 0, minHeight: 0, backgroundColor: Colors.background }}>
      <Outlet />
    </div>
  );
}
