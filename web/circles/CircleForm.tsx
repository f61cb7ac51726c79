import { useState } from 'react';
import type { Circle, CircleType } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { ownEntry } from '../platform/records.ts';
import { useIdentity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { CIRCLE_TYPES, CIRCLE_VISIBILITIES, hasAddress, typeKey, visibilityKey } from './circleModel.ts';
import { Chip, FailureText, OPButton, OPField, OPText } from '../ui/index.ts';
import {
  ADDRESS_FIELDS,
  ADDRESS_MAX,
  checkDraft,
  DESCRIPTION_MAX,
  draftOf,
  fieldsOf,
  NAME_MAX,
  TYPE_DESCRIPTION_MAX,
  type CircleDraft,
  type CircleFormFields,
} from './circleFormRules.ts';
import styles from './Circles.module.css';

export interface CircleFormProps {
  /** The circle being edited; absent when a new one is made. */
  existing?: Circle;
  submitLabel: string;
  busy: boolean;
  error: string | null;
  onSubmit(fields: CircleFormFields): void;
}

const TYPE_HINTS: Partial<Record<string, string>> = {
  Event: 'app.circles.form.typeHintEvent',
  Location: 'app.circles.form.typeHintLocation',
  Other: 'app.circles.form.typeHintOther',
};

const VISIBILITY_HINTS: Record<string, string> = {
  Public: 'app.circles.form.visibilityHintPublic',
  InviteOnly: 'app.circles.form.visibilityHintInviteOnly',
  Hidden: 'app.circles.form.visibilityHintHidden',
};

const PLACE_FIELDS = [
  { field: 'latitude', label: 'app.circles.form.latitude', placeholder: '52.5200', numeric: false },
  { field: 'longitude', label: 'app.circles.form.longitude', placeholder: '13.4050', numeric: false },
  { field: 'radius', label: 'app.circles.form.radius', placeholder: '500', numeric: false },
  { field: 'threshold', label: 'app.circles.form.threshold', placeholder: '3', numeric: true },
] as const;

const ADDRESS_LABELS: Record<(typeof ADDRESS_FIELDS)[number], string> = {
  recipient: 'app.circles.form.addressRecipient',
  line1: 'app.circles.form.addressLine1',
  line2: 'app.circles.form.addressLine2',
  postalCode: 'app.circles.form.addressPostalCode',
  city: 'app.circles.form.addressCity',
  region: 'app.circles.form.addressRegion',
  countryCode: 'app.circles.form.addressCountryCode',
};

/** The one form that makes and changes a circle; the submit button waits until every rule holds. */
export function CircleForm({ existing, submitLabel, busy, error, onSubmit }: CircleFormProps) {
  const { t } = useTranslation();
  const { identities } = useIdentity();
  const [draft, setDraft] = useState<CircleDraft>(() => draftOf(existing));
  const [placeOpen, setPlaceOpen] = useState(() => existing?.geo != null);
  const editing = existing !== undefined;
  const check = checkDraft(draft);
  const set = <K extends keyof CircleDraft>(field: K, value: CircleDraft[K]) => setDraft((d) => ({ ...d, [field]: value }));
  const setAddress = (field: (typeof ADDRESS_FIELDS)[number], value: string) => setDraft((d) => ({ ...d, address: { ...d.address, [field]: value } }));
  const ownIdentities = identities.filter((identity) => !isLocalIdentityId(identity.id));
  // A circle that belongs to another member's identity still shows whose it is.
  const foreignOwner =
    existing?.ownedByIdentityId && !ownIdentities.some((identity) => identity.id === existing.ownedByIdentityId)
      ? [{ id: existing.ownedByIdentityId, name: existing.ownedByIdentityName || t('app.circles.detail.member') }]
      : [];
  const owners = [...ownIdentities, ...foreignOwner];
  const showWindow = draft.type === 'Event' || draft.startsAt !== '' || draft.endsAt !== '';
  const dateError = t('app.circles.form.dateInvalid');
  const typeHint = ownEntry(TYPE_HINTS, draft.type);

  // The place's rule shows under the radius, the threshold's under its own field.
  const placeError = (field: (typeof PLACE_FIELDS)[number]['field']): string | null => {
    if (field === 'radius') return check.place.state === 'invalid' ? t('app.circles.form.placeInvalid') : null;
    if (field === 'threshold') return check.thresholdOk ? null : t('app.circles.form.thresholdInvalid');
    return null;
  };

  const submit = () => {
    const fields = fieldsOf(draft);
    if (fields && !busy) onSubmit(fields);
  };

  return (
    <form
      className={styles.form}
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      <OPField
        label={t('app.circles.form.name')}
        placeholder={t('app.circles.form.namePlaceholder')}
        value={draft.name}
        maxLength={NAME_MAX}
        autoFocus={!editing}
        disabled={busy}
        onChangeText={(v) => set('name', v)}
      />

      {editing ? null : (
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.circles.form.type')}
          </OPText>
          <div className={styles.chips} role="radiogroup" aria-label={t('app.circles.form.type')}>
            {CIRCLE_TYPES.map((type: CircleType) => (
              <Chip kind="radio" key={type} label={t(typeKey(type))} selected={draft.type === type} disabled={busy} onPress={() => set('type', type)} />
            ))}
          </div>
          {typeHint ? (
            <OPText variant="caption" tone="secondary">
              {t(typeHint)}
            </OPText>
          ) : null}
        </div>
      )}

      {draft.type === 'Other' ? (
        <OPField
          label={t('app.circles.form.typeDescription')}
          placeholder={t('app.circles.form.typeDescriptionPlaceholder')}
          value={draft.typeDescription}
          maxLength={TYPE_DESCRIPTION_MAX}
          disabled={busy}
          onChangeText={(v) => set('typeDescription', v)}
        />
      ) : null}

      {hasAddress(draft.type) ? (
        <div className={styles.section}>
          <OPText variant="heading">{t('app.circles.form.addressHeading')}</OPText>
          <OPText variant="caption" tone="secondary">
            {t('app.circles.form.addressHint')}
          </OPText>
          {ADDRESS_FIELDS.map((field) => (
            <OPField
              key={field}
              label={t(ADDRESS_LABELS[field])}
              value={draft.address[field]}
              maxLength={ADDRESS_MAX[field]}
              disabled={busy}
              inline={field !== 'countryCode'}
              autoCapitalize={field === 'countryCode' ? 'characters' : undefined}
              onChangeText={(v) => setAddress(field, field === 'countryCode' ? v.toUpperCase() : v)}
            />
          ))}
          <OPText variant="caption" tone="secondary">
            {t('app.circles.form.addressCountryHint')}
          </OPText>
        </div>
      ) : null}

      {ownIdentities.length > 0 ? (
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.circles.form.owner')}
          </OPText>
          <div className={styles.chips} role="radiogroup" aria-label={t('app.circles.form.owner')}>
            <Chip kind="radio" label={t('app.circles.form.ownerMe')} selected={draft.ownedByIdentityId === null} disabled={busy} onPress={() => set('ownedByIdentityId', null)} />
            {owners.map((identity) => (
              <Chip
                kind="radio"
                key={identity.id}
                label={identity.name}
                memberLabel
                selected={draft.ownedByIdentityId === identity.id}
                disabled={busy}
                onPress={() => set('ownedByIdentityId', identity.id)}
              />
            ))}
          </div>
          <OPText variant="caption" tone="secondary">
            {t('app.circles.form.ownerHint')}
          </OPText>
        </div>
      ) : null}

      <div className={styles.section}>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.circles.form.visibility')}
        </OPText>
        <div className={styles.chips} role="radiogroup" aria-label={t('app.circles.form.visibility')}>
          {CIRCLE_VISIBILITIES.map((visibility) => (
            <Chip
              kind="radio"
              key={visibility}
              label={t(visibilityKey(visibility))}
              selected={draft.visibility === visibility}
              disabled={busy}
              onPress={() => set('visibility', visibility)}
            />
          ))}
        </div>
        <OPText variant="caption" tone="secondary">
          {t(ownEntry(VISIBILITY_HINTS, draft.visibility) ?? VISIBILITY_HINTS.InviteOnly!)}
        </OPText>
      </div>

      <OPField
        label={t('app.circles.form.description')}
        placeholder={t('app.circles.form.descriptionPlaceholder')}
        value={draft.description}
        maxLength={DESCRIPTION_MAX}
        minHeight={88}
        disabled={busy}
        onChangeText={(v) => set('description', v)}
      />

      {showWindow ? (
        <div className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.circles.form.when')}
          </OPText>
          <OPField
            label={t('app.circles.form.starts')}
            placeholder={t('app.circles.form.startsPlaceholder')}
            value={draft.startsAt}
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            disabled={busy}
            error={check.startsOk ? null : dateError}
            onChangeText={(v) => set('startsAt', v)}
          />
          <OPField
            label={t('app.circles.form.ends')}
            placeholder={t('app.circles.form.endsPlaceholder')}
            value={draft.endsAt}
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            disabled={busy}
            error={!check.endsOk ? dateError : check.endBeforeStart ? t('app.circles.form.endBeforeStart') : null}
            onChangeText={(v) => set('endsAt', v)}
          />
        </div>
      ) : null}

      {draft.type === 'Event' ? (
        <div className={styles.section}>
          <button
            type="button"
            aria-expanded={placeOpen}
            disabled={busy}
            onClick={() => setPlaceOpen((open) => !open)}
            className={styles.placeToggle}
          >
            <OPText variant="heading">{placeOpen ? t('app.circles.form.place') : t('app.circles.form.addPlace')}</OPText>
          </button>
          {placeOpen ? (
            <>
              <OPText variant="caption" tone="secondary">
                {t('app.circles.form.placeHint')}
              </OPText>
              {PLACE_FIELDS.map(({ field, label, placeholder, numeric }) => (
                <OPField
                  key={field}
                  label={t(label)}
                  placeholder={placeholder}
                  inputMode={numeric ? 'numeric' : 'decimal'}
                  value={draft[field]}
                  disabled={busy}
                  inline={field === 'latitude' || field === 'longitude'}
                  error={placeError(field)}
                  onChangeText={(v) => set(field, v)}
                />
              ))}
              <OPText variant="caption" tone="secondary">
                {t('app.circles.form.thresholdHint')}
              </OPText>
            </>
          ) : null}
        </div>
      ) : null}

      <FailureText text={error} />
      <OPButton label={submitLabel} loading={busy} disabled={busy || !check.valid} onPress={submit} />
    </form>
  );
}
