import { Navigate } from 'react-router';

// An invitation address without its token leads nowhere but home.
export default function JoinWithoutToken() {
  return <Navigate to="/" replace />;
}
