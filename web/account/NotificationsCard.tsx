import { updateAccount, type AccountUpdate } from '../api/account.ts';
import { useTranslation } from '../i18n/index.ts';
import { Card, FailureText, OPText, Spacing, SwitchRow } from '../ui/index.ts';
import type { AccountView } from './accountStatus.ts';
import type { AccountChanges, ChangeTag } from './useAccountChanges.ts';
import styles from '../forms/Forms.module.css';

interface Row {
  label: string;
  caption: string;
  field: 'wantsNewsletter' | 'notifyDirectMessages' | 'notifyDirectCalls';
  tag: ChangeTag;
}

const ROWS: readonly Row[] = [
  { label: 'app.account.newsletter', caption: 'app.finishSetup.newsletterBody', field: 'wantsNewsletter', tag: 'newsletter' },
  {
    label: 'app.account.notifications.directMessages',
    caption: 'app.account.notifications.directMessagesBody',
    field: 'notifyDirectMessages',
    tag: 'notifyMessages',
  },
  {
    label: 'app.account.notifications.directCalls',
    caption: 'app.account.notifications.directCallsBody',
    field: 'notifyDirectCalls',
    tag: 'notifyCalls',
  },
];

/** Three switches that show the status's values: each settles once the refreshed status is in. */
export function NotificationsCard({ view, changes }: { view: AccountView; changes: AccountChanges }) {
  const { t } = useTranslation();
  return (
    <Card gap={Spacing.three}>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.account.notifications.title')}
      </OPText>
      {ROWS.map((row) => (
        <SwitchRow
          key={row.field}
          label={t(row.label)}
          hint={t(row.caption)}
          on={view[row.field]}
          disabled={changes.disabled}
          onChange={(value) => {
            const change: AccountUpdate = { [row.field]: value };
            void changes.run(row.tag, (token) => updateAccount(token, change));
          }}
        />
      ))}
      <FailureText text={changes.errorFor('newsletter', 'notifyMessages', 'notifyCalls')} />
      <div className={styles.stackOne}>
        <OPText variant="bodyStrong">{t('app.account.notifications.circlesTitle')}</OPText>
        <OPText variant="caption" tone="secondary">
          {t('app.account.notifications.circlesHint')}
        </OPText>
      </div>
    </Card>
  );
}
