import { useTranslation } from '../i18n/index.ts';
import { tap } from '../organism/haptics.ts';
import { isLocalIdentityId, type Identity } from '../state/identityState.ts';
import { CheckCircleIcon, Colors, GearIcon, IconButton, IdentityAvatar, MemberText, OPText, QrIcon, Spinner } from '../ui/index.ts';
import styles from './Identity.module.css';

export interface IdentityRowProps {
  identity: Identity;
  selected: boolean;
  uploading: boolean;
  /** Another picture upload runs. */
  pictureBusy: boolean;
  onPicture: () => void;
  onUse: () => void;
  onShare: () => void;
  onSettings: () => void;
}

const AVATAR = 44;

/** One identity of the tab: its picture, name, marks and the use, code and settings buttons. */
export function IdentityRow({ identity, selected, uploading, pictureBusy, onPicture, onUse, onShare, onSettings }: IdentityRowProps) {
  const { t } = useTranslation();
  const placeholder = isLocalIdentityId(identity.id);
  // An identity the backend sent without a name goes by the word other nameless members go by.
  const name = identity.name || t('app.identity.member');
  return (
    <div
      data-testid="identity-row"
      className={selected ? `${styles.row} ${styles.rowInUse}` : styles.row}
    >
      <button
        type="button"
        aria-label={t('app.identity.changePicture')}
        disabled={uploading || pictureBusy || identity.shared === true}
        onClick={onPicture}
        className={styles.pictureButton}
      >
        <IdentityAvatar name={name} imageUrl={identity.imageUrl} seed={identity.id} size={AVATAR} />
        {uploading ? (
          <span className={styles.uploading}>
            <Spinner color={Colors.text} />
          </span>
        ) : null}
      </button>
      <div className={styles.rowText}>
        <OPText variant="bodyStrong" numberOfLines={2}>
          <MemberText text={name} />
        </OPText>
        {identity.shared ? (
          <OPText variant="caption" tone="secondary">
            {t('app.identity.sharedWithYou')}
          </OPText>
        ) : identity.isVerified ? (
          <OPText variant="caption" tone="hero">
            {t('app.identity.verified')}
          </OPText>
        ) : null}
      </div>
      <IconButton
        icon={<CheckCircleIcon size={24} checked={selected} color={selected ? Colors.primary : Colors.textSecondary} />}
        label={selected ? t('app.identity.inUse', { name }) : t('app.identity.use', { name })}
        active={selected}
        disabled={selected}
        onPress={() => {
          tap();
          onUse();
        }}
      />
      <IconButton icon={<QrIcon size={22} />} label={t('app.identity.showCode', { name })} disabled={placeholder} onPress={onShare} />
      <IconButton icon={<GearIcon size={22} />} label={t('app.identity.settingsFor', { name })} disabled={placeholder} onPress={onSettings} />
    </div>
  );
}
