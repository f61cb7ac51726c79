import { useState } from 'react';
import type { PlaceSuggestion } from '../api/places.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { Colors, OPField, OPText, Spinner } from '../ui/index.ts';
import { usePlaceSearch } from './usePlaceSearch.ts';
import styles from '../forms/Forms.module.css';

export interface BirthPlaceFieldProps {
  value: string;
  onChangeText: (text: string) => void;
  onPick: (place: PlaceSuggestion) => void;
  zone: string | null;
  locating: boolean;
  disabled: boolean;
}

export const BIRTH_PLACE_MAX = 200;

/** The town of birth, with the place search that turns it into coordinates and a zone. */
export function BirthPlaceField({ value, onChangeText, onPick, zone, locating, disabled }: BirthPlaceFieldProps) {
  const { t, locale } = useTranslation();
  const { token } = useAuth();
  const [pickedName, setPickedName] = useState<string | null>(null);
  const search = usePlaceSearch({ text: value, token, locale, disabled, pickedName });

  const change = (text: string) => {
    if (pickedName !== null && text.trim() !== pickedName) setPickedName(null);
    onChangeText(text);
  };
  const pick = (place: PlaceSuggestion) => {
    search.clear();
    setPickedName(place.name.trim());
    onPick(place);
  };
  const open = search.suggestions.length > 0 || search.searching;

  return (
    <div className={styles.stackOne}>
      <OPField
        label={t('app.account.birthPlace')}
        placeholder={t('app.account.birthPlacePlaceholder')}
        value={value}
        onChangeText={change}
        maxLength={BIRTH_PLACE_MAX}
        autoCorrect="off"
        spellCheck={false}
        readOnly={disabled}
        aria-autocomplete="list"
        inline
      />
      {open ? (
        <div
          role="listbox"
          aria-label={t('app.account.birthPlace')}
          className={styles.suggestions}
        >
          {search.suggestions.length === 0 ? (
            <div className={styles.padded}>
              <Spinner color={Colors.text} />
            </div>
          ) : (
            search.suggestions.map((place) => (
              <button
                key={`${place.name}|${place.latitude}|${place.longitude}`}
                type="button"
                role="option"
                aria-selected={false}
                onClick={() => pick(place)}
                className={styles.suggestion}
              >
                <OPText>{place.name}</OPText>
                <OPText variant="caption" tone="secondary">
                  {place.timeZoneId}
                </OPText>
              </button>
            ))
          )}
        </div>
      ) : null}
      <OPText variant="caption" tone="secondary">
        {t('app.account.birthPlaceHint')}
      </OPText>
      {zone ? (
        <OPText variant="caption" tone="hero">
          {t('app.account.birthPlaceZone', { zone })}
        </OPText>
      ) : locating ? (
        <OPText variant="caption" tone="secondary">
          {t('app.account.birthPlaceLocating')}
        </OPText>
      ) : null}
    </div>
  );
}
