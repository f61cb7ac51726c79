import { useParams } from 'react-router';
import { CircleEdit } from '../../../circles/CircleEdit.tsx';

export default function CircleEditScreen() {
  const { id = '' } = useParams();
  return <CircleEdit key={id} id={id} />;
}
