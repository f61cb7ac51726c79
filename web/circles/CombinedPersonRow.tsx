import type { CombinedMember } from '../api/circles.ts';
import { inSentence, useTranslation } from '../i18n/index.ts';
import { LongPressButton } from '../terms/LongPressButton.tsx';
import { avatarSeed, Colors, FailureText, IdentityAvatar, MemberText, OPText, Spinner } from '../ui/index.ts';
import styles from './Circles.module.css';

export interface CombinedPersonRowProps {
  person: CombinedMember;
  busy: boolean;
  disabled: boolean;
  error: string | null;
  onPress(): void;
  /** A long press, or the context menu: always asks which circle. */
  onLongPress(): void;
}

/** "in Smiths (yours), Joneses": the person's circles, the member's own marked. */
export function personCircles(person: Pick<CombinedMember, 'circles'>, yours: string): string {
  return person.circles
    .filter((circle) => circle.name !== '')
    .map((circle) => (circle.own ? `${inSentence(circle.name)} (${yours})` : inSentence(circle.name)))
    .join(', ');
}

export function CombinedPersonRow({ person, busy, disabled, error, onPress, onLongPress }: CombinedPersonRowProps) {
  const { t } = useTranslation();
  const name = person.identity?.nickname || t('app.circles.combined.member');
  const circles = personCircles(person, t('app.circles.combined.yours'));
  return (
    <div className={styles.section}>
      <LongPressButton className={styles.card} disabled={disabled} onPress={onPress} onLongPress={onLongPress}>
        <IdentityAvatar size={40} name={person.identity?.nickname ?? ''} imageUrl={person.identity?.imageUrl ?? null} seed={avatarSeed(person.identity?.id, person.playerId)} />
        <span className={styles.cardText}>
          <OPText variant="bodyStrong" numberOfLines={1}>
            <MemberText text={name} />
          </OPText>
          {circles !== '' ? (
            <OPText variant="caption" tone="secondary" numberOfLines={2}>
              {t('app.circles.combined.inCircles', { names: circles })}
            </OPText>
          ) : null}
        </span>
        {busy ? <Spinner color={Colors.accent} /> : null}
      </LongPressButton>
      <FailureText text={error} tone="hero" />
    </div>
  );
}
