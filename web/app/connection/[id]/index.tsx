import { useParams } from 'react-router';
import { ConnectionDetail } from '../../../connections/ConnectionDetail.tsx';

export default function ConnectionDetailScreen() {
  const id = useParams().id ?? '';
  // A new connection starts with nothing of the one before: no open recorder, no result.
  return <ConnectionDetail key={id} id={id} />;
}
