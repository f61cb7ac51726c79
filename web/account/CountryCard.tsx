import { useState } from 'react';
import { updateAccount } from '../api/account.ts';
import { useTranslation } from '../i18n/index.ts';
import { ChoiceOption, OptionGroup } from '../ui/ChoiceOption.tsx';
import { Card, FailureText, KeyboardSheet, OPButton, OPField, OPLink, OPText } from '../ui/index.ts';
import type { AccountView } from './accountStatus.ts';
import { countryName, filterCountries } from './countries.ts';
import type { AccountChanges } from './useAccountChanges.ts';
import styles from '../forms/Forms.module.css';

export function CountryCard({ view, changes }: { view: AccountView; changes: AccountChanges }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const { disabled } = changes;
  const current = view.country?.toUpperCase() ?? null;

  const close = () => setOpen(false);
  const choose = (code: string) => {
    setOpen(false);
    setSearch('');
    void changes.run('country', (token) => updateAccount(token, { country: code }));
  };

  return (
    <Card testId="country-card">
      <OPText variant="eyebrow" tone="secondary">
        {t('app.account.country')}
      </OPText>
      {current ? (
        <div className={styles.lineBaseline}>
          <OPText>{countryName(current)}</OPText>
          <OPLink label={t('app.account.change')} loading={changes.busy === 'country'} disabled={disabled} onPress={() => setOpen(true)} />
        </div>
      ) : (
        <>
          <OPText tone="secondary">{t('app.account.countryNone')}</OPText>
          <OPButton
            variant="secondary"
            label={t('app.account.countryPick')}
            loading={changes.busy === 'country'}
            disabled={disabled}
            onPress={() => setOpen(true)}
          />
        </>
      )}
      <FailureText text={changes.errorFor('country')} />
      <KeyboardSheet visible={open} onRequestClose={close}>
        <OPText variant="heading" role="heading" aria-level={2}>
          {t('app.account.countryPick')}
        </OPText>
        <OPField
          aria-label={t('app.account.countrySearch')}
          placeholder={t('app.account.countrySearch')}
          value={search}
          onChangeText={setSearch}
          autoCapitalize="none"
          autoCorrect="off"
          spellCheck={false}
          autoFocus
          inline
        />
        <div className={styles.scrollList}>
          <OptionGroup label={t('app.account.countryPick')}>
            {filterCountries(search).map((country) => (
              <ChoiceOption
                key={country.code}
                label={country.name}
                selected={country.code === current}
                disabled={disabled}
                onPress={() => choose(country.code)}
              />
            ))}
          </OptionGroup>
        </div>
        <OPButton variant="ghost" label={t('app.identity.close')} onPress={close} />
      </KeyboardSheet>
    </Card>
  );
}
