import { useState } from 'react';
import { updateAccount } from '../api/account.ts';
import { useTranslation } from '../i18n/index.ts';
import { Card, FailureText, OPButton, OPField, OPLink, OPText, Spacing } from '../ui/index.ts';
import type { AccountView } from './accountStatus.ts';
import { BirthDateField } from './BirthDateField.tsx';
import { BirthPlaceField } from './BirthPlaceField.tsx';
import {
  BIRTH_TIME_MAX,
  birthDateValid,
  birthSummary,
  birthTimeValid,
  chartChanged,
  chartToSave,
  draftFrom,
  isLocating,
  shownZone,
  withPick,
  withPlaceText,
  type ChartDraft,
} from './birthRules.ts';
import type { AccountChanges } from './useAccountChanges.ts';
import styles from '../forms/Forms.module.css';

type Notice = 'app.account.birthDateChangeNotice' | 'app.account.birthDateChangeSpent';

/** Date, time and place of birth: what the birth-chart engines read. */
export function BirthCard({ view, changes }: { view: AccountView; changes: AccountChanges }) {
  const { t, locale } = useTranslation();
  // Taken once: a later status does not overwrite what is being typed.
  const [dateText, setDateText] = useState(view.birthDate ?? '');
  const [correcting, setCorrecting] = useState(false);
  const [notice, setNotice] = useState<Notice | null>(null);
  const [editorOpen, setEditorOpen] = useState(false);
  const [draft, setDraft] = useState<ChartDraft>(() => draftFrom(view.birthChart));
  const [chartSaved, setChartSaved] = useState(false);
  const { disabled } = changes;
  const stored = view.birthChart;
  const storedDate = view.birthDate;

  const saveDate = async () => {
    const ok = await changes.run('birthDate', (token) => updateAccount(token, { birthDate: dateText.trim() }));
    if (!ok) return;
    changes.setDateSaved(true);
    setCorrecting(false);
    setNotice(null);
  };

  const startCorrection = () => {
    if (view.birthDateCorrected) {
      setNotice('app.account.birthDateChangeSpent');
      return;
    }
    setNotice('app.account.birthDateChangeNotice');
    setDateText(storedDate ?? '');
    changes.setDateSaved(false);
    setCorrecting(true);
  };

  const edit = (next: ChartDraft) => {
    setDraft(next);
    setChartSaved(false);
  };

  const saveChart = async () => {
    const ok = await changes.run('birthChart', (token) => updateAccount(token, { birthChart: chartToSave(draft) }));
    if (!ok) return;
    setDraft((current) => ({ ...current, picked: null }));
    setChartSaved(true);
    setEditorOpen(false);
  };

  const cancelEditor = () => {
    setDraft(draftFrom(stored));
    setChartSaved(false);
    setEditorOpen(false);
  };

  const dateValid = birthDateValid(dateText);
  const timeValid = birthTimeValid(draft.time);
  const nothingStored = (stored?.birthTimeLocal.trim() ?? '') === '' && (stored?.birthPlace.trim() ?? '') === '';
  const unlocated = stored !== null && !stored.placeResolved && stored.birthPlace.trim() !== '';

  return (
    <Card gap={Spacing.three} testId="birth-card">
      {storedDate === null || correcting ? (
        <div className={styles.stackTwo}>
          <BirthDateField
            label={t('app.account.birthDate')}
            value={dateText}
            onChange={(text) => {
              setDateText(text);
              changes.setDateSaved(false);
            }}
            placeholder={t('app.account.birthDatePlaceholder')}
            disabled={disabled}
          />
          {dateValid ? null : <FailureText text={t('app.account.birthDateInvalid')} />}
          {notice ? <FailureText text={t(notice)} /> : null}
          {dateText.trim() !== '' ? (
            <OPButton
              variant="secondary"
              label={changes.dateSaved ? t('app.account.saved') : t('app.account.save')}
              loading={changes.busy === 'birthDate'}
              disabled={disabled || !dateValid || dateText.trim() === (storedDate ?? '')}
              onPress={() => void saveDate()}
            />
          ) : null}
        </div>
      ) : (
        <>
          <div className={styles.stackOne}>
            <OPText variant="eyebrow" tone="secondary">
              {t('app.account.birthDate')}
            </OPText>
            <div className={styles.lineBaseline}>
              <OPText>{birthSummary(storedDate, stored, locale)}</OPText>
              <OPLink label={t('app.account.change')} disabled={disabled} onPress={startCorrection} />
            </div>
            {notice ? <FailureText text={t(notice)} /> : null}
          </div>
          {!editorOpen && unlocated ? (
            <OPText variant="caption" tone="secondary">
              {t('app.account.birthPlaceLocating')}
            </OPText>
          ) : null}
          {!editorOpen && nothingStored ? (
            <OPButton
              variant="earth"
              label={t('app.account.matchingPrompt')}
              disabled={disabled}
              onPress={() => {
                setDraft(draftFrom(stored));
                setEditorOpen(true);
              }}
            />
          ) : null}
          {editorOpen ? (
            <div className={styles.stackThree}>
              <OPText variant="caption" tone="secondary">
                {t('app.account.matchingIntro')}
              </OPText>
              <div className={styles.stackOne}>
                <OPField
                  label={t('app.account.birthTime')}
                  placeholder={t('app.account.birthTimePlaceholder')}
                  value={draft.time}
                  onChangeText={(time) => edit({ ...draft, time })}
                  maxLength={BIRTH_TIME_MAX}
                  inputMode="numeric"
                  readOnly={disabled}
                  inline
                />
                <OPText variant="caption" tone="secondary">
                  {t('app.account.birthTimeHint')}
                </OPText>
              </div>
              <BirthPlaceField
                value={draft.place}
                onChangeText={(text) => edit(withPlaceText(draft, text))}
                onPick={(place) => edit(withPick(draft, place))}
                zone={shownZone(stored, draft)}
                locating={isLocating(stored, draft)}
                disabled={disabled}
              />
              <OPButton
                label={chartSaved ? t('app.account.saved') : t('app.account.save')}
                loading={changes.busy === 'birthChart'}
                disabled={disabled || !timeValid || !chartChanged(stored, draft)}
                onPress={() => void saveChart()}
              />
              <OPButton variant="secondary" label={t('app.account.matchingCancel')} disabled={disabled} onPress={cancelEditor} />
            </div>
          ) : null}
        </>
      )}
      <FailureText text={changes.errorFor('birthDate', 'birthChart')} />
    </Card>
  );
}
