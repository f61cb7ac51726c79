import { OpenMatchList } from '../../../orvantance/OpenMatchList.tsx';

/** The member's open matches. */
export default function OpenMatchesScreen() {
  return <OpenMatchList />;
}
