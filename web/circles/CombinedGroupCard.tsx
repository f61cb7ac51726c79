import { useState } from 'react';
import { useNavigate } from 'react-router';
import type { Circle, CombinedGroup } from '../api/circles.ts';
import { apiPath } from '../api/paths.ts';
import { withQuery } from '../api/query.ts';
import { useTranslation } from '../i18n/index.ts';
import { combinedCaption } from './circleModel.ts';
import { CombinedIcon, IconButton, IdentityAvatar, OPText } from '../ui/index.ts';
import { CircleListSheet } from './CircleListSheet.tsx';
import { circleCaption } from './circleTexts.ts';
import styles from './Circles.module.css';

export interface CombinedGroupCardProps {
  group: CombinedGroup;
  /** The member's circles, for the caption's "around" part. */
  myCircles: readonly Circle[];
  highlighted?: boolean;
}

const COMBINED_TYPES: readonly string[] = ['Family', 'FriendGroup', 'Network'];

/** A group's title key; a kind newer than this client gets the title every kind could have. */
export function combinedTitleKey(group: Pick<CombinedGroup, 'type'>): string {
  return COMBINED_TYPES.includes(group.type) ? `app.circles.combined.title.${group.type}` : 'app.circles.combined.titleOther';
}

/** The screen's line on what the group is, with the same fallback as the title. */
export function combinedAboutKey(group: Pick<CombinedGroup, 'type'>): string {
  return COMBINED_TYPES.includes(group.type) ? `app.circles.combined.about.${group.type}` : 'app.circles.combined.aboutOther';
}

export function combinedHref(group: Pick<CombinedGroup, 'key'>): string {
  return withQuery('/circle/combined', { key: group.key });
}

/** A combined group on a shelf: opens the group's people; its icon lists the circles inside. */
export function CombinedGroupCard({ group, myCircles, highlighted = false }: CombinedGroupCardProps) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const [listing, setListing] = useState(false);
  const title = t(combinedTitleKey(group));
  const madeOf = t('app.circles.combined.madeOf');
  return (
    <div className={styles.cardRow}>
      <button type="button" className={`${styles.card} ${highlighted ? styles.highlight : ''}`} onClick={() => void navigate(combinedHref(group))}>
        <IdentityAvatar size={40} name={title} seed={group.key} />
        <span className={styles.cardText}>
          <OPText variant="bodyStrong" numberOfLines={1}>
            {title}
          </OPText>
          <OPText variant="caption" tone="secondary" numberOfLines={1}>
            {combinedCaption(group, myCircles, t)}
          </OPText>
        </span>
      </button>
      <IconButton icon={<CombinedIcon />} label={madeOf} onPress={() => setListing(true)} />
      <CircleListSheet
        visible={listing}
        title={madeOf}
        circles={group.circles.map((circle) => ({
          id: circle.id,
          name: circle.name,
          imageUrl: circle.imageUrl ?? null,
          caption: circleCaption(circle, t, locale),
          myIdentity: circle.myIdentity ?? null,
        }))}
        onPick={(row) => {
          setListing(false);
          void navigate(apiPath`/circle/${row.id}`);
        }}
        onClose={() => setListing(false)}
      />
    </div>
  );
}
