import { useTranslation } from '../../i18n/index.ts';
import type { Identity } from '../../state/identityState.ts';
import { Colors, EditableAvatar, FailureText, OPLink, OPText, ShieldIcon, Spacing } from '../../ui/index.ts';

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
    <section style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.two }}>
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
      <OPText variant="title" role="heading" aria-level={1} style={{ textAlign: 'center' }}>
        {identity.name}
      </OPText>
      {verified ? (
        <div style={{ display: 'flex', flexDirection: 'row', alignItems: 'center', gap: Spacing.one }}>
          <ShieldIcon size={18} color={Colors.link} />
          <OPText style={{ color: Colors.link }}>{t('app.identity.verified')}</OPText>
        </div>
      ) : null}
      {!owned ? (
        <OPText variant="caption" tone="secondary" style={{ textAlign: 'center' }}>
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
