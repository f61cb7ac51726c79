import { useParams } from 'react-router';
import { CircleDetail } from '../../../circles/CircleDetail.tsx';

export default function CircleDetailScreen() {
  const { id = '' } = useParams();
  // A new id is a new page: nothing of the previous circle's state carries over.
  return <CircleDetail key={id} id={id} />;
}
