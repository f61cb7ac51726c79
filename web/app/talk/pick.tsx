import { useNavigate, useSearchParams } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { useCircles } from '../../circles/circles.tsx';
import { useConnections } from '../../connections/connections.tsx';
import { displayName } from '../../connections/connectionTexts.ts';
import { conversationHref } from '../../talk/calls.ts';
import { pickerMode } from '../../talk/routeParams.ts';
import styles from '../../talk/TalkList.module.css';
import { avatarSeed, GroundScreen, IdentityAvatar, MemberText, OPText, ScreenHeader } from '../../ui/index.ts';

const TITLES = { Text: 'app.talk.pickTitleText', Voice: 'app.talk.pickTitleVoice', Video: 'app.talk.pickTitleVideo' } as const;

/** Whom to talk with: an accepted connection or a circle, in the chosen mode. */
export default function TalkPicker() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const mode = pickerMode(params.get('mode'));
  const people = useConnections().items.filter((c) => c.status === 'Accepted');
  const circles = useCircles().items;

  return (
    <GroundScreen>
      <div className={styles.scroll}>
        <ScreenHeader title={t(TITLES[mode])} fallbackHref="/" />
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.talk.pickPerson')}
          </OPText>
          {people.length === 0 ? (
            <OPText variant="body" tone="secondary">
              {t('app.talk.pickNoPeople')}
            </OPText>
          ) : (
            people.map((c) => {
              const name = displayName(c, t);
              return (
                <button key={c.id} type="button" className={styles.row} onClick={() => void navigate(conversationHref({ kind: 'Connection', id: c.id }, mode))}>
                  <IdentityAvatar name={name} imageUrl={c.other?.imageUrl ?? null} seed={avatarSeed(c.other?.id, c.id)} size={40} />
                  <OPText variant="bodyStrong">
                    <MemberText text={name} />
                  </OPText>
                </button>
              );
            })
          )}
        </div>
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.talk.pickCircle')}
          </OPText>
          {circles.length === 0 ? (
            <OPText variant="body" tone="secondary">
              {t('app.talk.pickNoCircles')}
            </OPText>
          ) : (
            circles.map((circle) => (
              <button key={circle.id} type="button" className={styles.row} onClick={() => void navigate(conversationHref({ kind: 'Circle', id: circle.id }, mode))}>
                <IdentityAvatar name={circle.name} imageUrl={circle.imageUrl ?? null} seed={circle.id} size={40} />
                <span className={styles.rowText}>
                  <OPText variant="bodyStrong"><MemberText text={circle.name} /></OPText>
                  <OPText variant="caption" tone="secondary">
                    {circle.memberCount === 1 ? t('app.circles.memberOne') : t('app.circles.members', { count: circle.memberCount })}
                  </OPText>
                </span>
              </button>
            ))
          )}
        </div>
      </div>
    </GroundScreen>
  );
}
