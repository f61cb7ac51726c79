import { useTranslation } from '../../i18n/index.ts';
import type { Identity } from '../../state/identityState.ts';
import { Colors, EditableAvatar, FailureText, MemberText, OPLink, OPText, ShieldIcon } from '../../ui/index.ts';
import styles from '../Identity.module.css';

interface Props {
  identity: Identity;
  owned: boolean;
  /** Which action runs, if any. */
  running: string | null;
  error: string | null;
  onPicture(): void;
  onRemovePicture(): void;
}

/** The identity's picture, name and what may be done with the picture. */
export function DetailHero({ identity, owned, running, error, onPicture, onRemovePicture }: Props) {
  const { t } = useTranslation();
  const verified = identity.isVerified === true;
  return (
    <section className={styles.hero}>
      <EditableAvatar
        name={identity.name}
        imageUrl={identity.imageUrl}
        seed={identity.id}
        size={88}
        accessibilityLabel={t('app.identity.changePicture')}
        busy={running === 'heroPicture'}
        disabled={!owned}
        blocked={running !== null}
        onPress={onPicture}
      />
      <OPText variant="title" role="heading" aria-level={1} center>
        <MemberText text={identity.name || t('app.identity.member')} />
      </OPText>
      {verified ? (
        <div className={styles.verified}>
          <ShieldIcon size={18} color={Colors.link} />
          <OPText tone="link">{t('app.identity.verified')}</OPText>
        </div>
      ) : null}
      {!owned ? (
        <OPText variant="caption" tone="secondary" center>
          {t('app.identity.sharedByOwner')}
        </OPText>
      ) : null}
      {owned && !verified && identity.imageUrl ? (
        <OPLink
          label={t('app.identity.removePicture')}
          disabled={running !== null}
          loading={running === 'removePicture'}
          onPress={onRemovePicture}
        />
      ) : null}
      <FailureText text={error} />
    </section>
  );
}
