import { useNavigate } from 'react-router';
import type { Circle } from '../api/circles.ts';
import { apiPath } from '../api/paths.ts';
import { useTranslation } from '../i18n/index.ts';
import { IdentityAvatar, MemberText, OPText } from '../ui/index.ts';
import { circleCaption } from './circleTexts.ts';
import styles from './Circles.module.css';

export interface CircleCardProps {
  circle: Circle;
  highlighted?: boolean;
}

/** One circle on a shelf; opens its page. */
export function CircleCard({ circle, highlighted = false }: CircleCardProps) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  return (
    <button
      type="button"
      className={`${styles.card} ${highlighted ? styles.highlight : ''}`}
      onClick={() => void navigate(apiPath`/circle/${circle.id}`)}
    >
      <IdentityAvatar size={40} name={circle.name} imageUrl={circle.imageUrl ?? null} seed={circle.id} />
      <span className={styles.cardText}>
        <OPText variant="bodyStrong" numberOfLines={1}>
          <MemberText text={circle.name} />
        </OPText>
        <OPText variant="caption" tone="secondary" numberOfLines={1}>
          {circleCaption(circle, t, locale)}
        </OPText>
      </span>
      {circle.myIdentity ? (
        <IdentityAvatar size={32} name={circle.myIdentity.nickname} imageUrl={circle.myIdentity.imageUrl ?? null} seed={circle.myIdentity.id} />
      ) : null}
    </button>
  );
}
