import { CircleCreate } from '../../circles/CircleCreate.tsx';

export default function CircleCreateScreen() {
  return <CircleCreate />;
}
