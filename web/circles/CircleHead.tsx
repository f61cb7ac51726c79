import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { IdentityAvatar, MemberText, OPText } from '../ui/index.ts';
import { addressLine, circleDetailCaption, placeText, windowText } from './circleTexts.ts';
import styles from './Circles.module.css';

/** What the circle is, where and when, and who runs it. */
export function CircleHead({ circle }: { circle: Circle }) {
  const { t, locale } = useTranslation();
  const address = addressLine(circle.address);
  const window = windowText(circle, locale, t);
  const place = placeText(circle.geo, t);
  const happening = circle.type === 'Event' && circle.isActive;
  return (
    <section className={styles.sectionStart}>
      <IdentityAvatar size={88} name={circle.name} imageUrl={circle.imageUrl ?? null} seed={circle.id} />
      <OPText variant="title" role="heading" aria-level={1}>
        <MemberText text={circle.name} />
      </OPText>
      <OPText variant="caption" tone="secondary">
        {circleDetailCaption(circle, t)}
      </OPText>
      {address ? (
        <OPText variant="caption">
          <MemberText text={address} kind="title" />
        </OPText>
      ) : null}
      {window ? (
        <OPText variant="caption" tone={happening ? 'hero' : 'secondary'}>
          {window}
        </OPText>
      ) : null}
      {circle.description ? (
        <OPText>
          <MemberText text={circle.description} kind="body" />
        </OPText>
      ) : null}
      {circle.ownedByIdentityName ? (
        <OPText variant="caption" tone="secondary">
          {t('app.circles.detail.runBy', { name: circle.ownedByIdentityName })}
        </OPText>
      ) : null}
      {place ? (
        <OPText variant="caption" tone="secondary">
          {place}
        </OPText>
      ) : null}
    </section>
  );
}
