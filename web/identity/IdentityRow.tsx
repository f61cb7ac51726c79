import { useTranslation } from '../i18n/index.ts';
import { tap } from '../organism/haptics.ts';
import { isLocalIdentityId, type Identity } from '../state/identityState.ts';
import { CheckCircleIcon, Colors, GearIcon, IconButton, IdentityAvatar, MemberText, OPText, QrIcon, Radius, Spacing, Spinner } from '../ui/index.ts';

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
  const name = identity.name;
  return (
    <div
      data-testid="identity-row"
      style={{
        display: 'flex',
        flexDirection: 'row',
        alignItems: 'center',
        gap: Spacing.two,
        padding: Spacing.three,
        paddingInlineEnd: Spacing.two,
        borderRadius: Radius.md,
        border: `1px solid ${selected ? Colors.primary : Colors.line}`,
        backgroundColor: Colors.fillSubtle,
      }}
    >
      <button
        type="button"
        aria-label={t('app.identity.changePicture')}
        disabled={uploading || pictureBusy || identity.shared === true}
        onClick={onPicture}
        style={{ position: 'relative', flex: 'none', padding: 0, border: 'none', background: 'none', marginInlineEnd: Spacing.one, borderRadius: AVATAR / 2, cursor: 'pointer' }}
      >
        <IdentityAvatar name={name} imageUrl={identity.imageUrl} seed={identity.id} size={AVATAR} />
        {uploading ? (
          <span
            style={{
              position: 'absolute',
              inset: 0,
              borderRadius: AVATAR / 2,
              backgroundColor: 'rgba(8, 4, 16, 0.6)',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
            }}
          >
            <Spinner color={Colors.text} />
          </span>
        ) : null}
      </button>
      <div style={{ flex: 1, minWidth: 0, display: 'flex', flexDirection: 'column' }}>
        <OPText variant="bodyStrong" numberOfLines={2}>
          <MemberText text={name} />
        </OPText>
        {identity.shared ? (
          <OPText variant="caption" tone="secondary">
            {t('app.identity.sharedWithYou')}
          </OPText>
        ) : identity.isVerified ? (
          <OPText variant="caption" style={{ color: Colors.primary }}>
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
