import { useEffect, useRef, useState } from 'react';
import { checkPhoneVerification, removePhoneNumber, startPhoneVerification } from '../api/account.ts';
import type { TwoFactorChannel } from '../api/players.ts';
import { useTranslation } from '../i18n/index.ts';
import { Card, FailureText, KeyboardSheet, OPButton, OPField, OPText } from '../ui/index.ts';
import { phoneRemovalFactorKey, type AccountView } from './accountStatus.ts';
import { ChannelButtons } from '../forms/ChannelButtons.tsx';
import { PhoneCodeForm } from '../forms/PhoneCodeForm.tsx';
import { codeReady, PHONE_CODE_MIN, phoneTextReady } from '../forms/formRules.ts';
import type { AccountChanges } from './useAccountChanges.ts';
import styles from '../forms/Forms.module.css';

/** From this width the field and the send line stand side by side. */
export const WIDE_PHONE_CARD = 680;

function useWide(): [React.RefObject<HTMLDivElement | null>, boolean] {
  const ref = useRef<HTMLDivElement | null>(null);
  const [wide, setWide] = useState(false);
  useEffect(() => {
    const node = ref.current;
    if (!node || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(([entry]) => setWide((entry?.contentRect.width ?? 0) >= WIDE_PHONE_CARD));
    observer.observe(node);
    return () => observer.disconnect();
  }, []);
  return [ref, wide];
}

/** The account's phone number: verifying it with a code, and removing it. */
export function PhoneCard({ view, changes }: { view: AccountView; changes: AccountChanges }) {
  const { t } = useTranslation();
  // Null until the member types: the stored number shows until then.
  const [phoneText, setPhoneText] = useState<string | null>(null);
  const [codeSent, setCodeSent] = useState(false);
  const [channel, setChannel] = useState<TwoFactorChannel>('sms');
  const [code, setCode] = useState('');
  const [confirming, setConfirming] = useState(false);
  const [ref, wide] = useWide();
  const { disabled } = changes;

  const stored = view.phoneNumber;
  const verified = stored !== null && view.phoneNumberConfirmed;
  const shown = phoneText ?? stored ?? '';
  const trimmed = shown.trim();
  const canSend = phoneTextReady(shown) && !disabled;
  const resend = codeSent || (stored !== null && stored === trimmed && !verified);
  const codeRow = codeSent || (stored !== null && !verified);
  // What the removal does to two-factor, as the status the page has says it.
  const removalFactorKey = phoneRemovalFactorKey(view);

  const requestCode = async (over: TwoFactorChannel) => {
    // The go key reaches here too, and it must obey the same rule as the buttons.
    if (!canSend) return;
    setChannel(over);
    if (await changes.run('phoneStart', (token) => startPhoneVerification(token, trimmed, over))) setCodeSent(true);
  };
  const check = async () => {
    if (!codeReady(code, PHONE_CODE_MIN)) return;
    if (await changes.run('phoneCheck', (token) => checkPhoneVerification(token, code.trim()))) setCode('');
  };
  const remove = async () => {
    setConfirming(false);
    if (await changes.run('phoneRemove', removePhoneNumber)) {
      setPhoneText('');
      setCodeSent(false);
    }
  };

  return (
    <Card>
      <div ref={ref} className={styles.stackTwo}>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.account.phone')}
        </OPText>
        {stored !== null ? (
          <OPText>
            {`${stored}  `}
            <OPText variant="caption" tone={verified ? 'hero' : 'secondary'}>
              {verified ? t('app.account.phoneVerified') : t('app.account.phoneUnverified')}
            </OPText>
          </OPText>
        ) : null}
        {verified ? null : (
          <>
            <OPText variant="caption" tone="secondary">
              {t('app.account.phoneHint')}
            </OPText>
            {view.phoneVerificationIsTest ? (
              <OPText variant="caption" tone="accent">
                {t('app.account.phoneTestMode')}
              </OPText>
            ) : null}
            <div className={wide ? styles.fieldWithButton : styles.stackTwo}>
              <form
                className={wide ? styles.growField : undefined}
                onSubmit={(event) => {
                  event.preventDefault();
                  void requestCode(channel);
                }}
              >
                <OPField
                  aria-label={t('app.account.phone')}
                  value={shown}
                  onChangeText={(text) => {
                    setPhoneText(text);
                    setCodeSent(false);
                  }}
                  placeholder={t('app.account.phonePlaceholder')}
                  type="tel"
                  inputMode="tel"
                  autoComplete="tel"
                  enterKeyHint="send"
                  readOnly={disabled}
                  inline
                />
              </form>
              <div className={styles.stackOne}>
                <OPText variant="caption" tone="secondary">
                  {resend ? t('app.account.phoneResend') : t('app.account.phoneSend')}
                </OPText>
                <ChannelButtons
                  busy={changes.busy === 'phoneStart' ? channel : null}
                  disabled={!canSend}
                  onSend={(over) => void requestCode(over)}
                  fill={!wide}
                />
              </div>
            </div>
            <FailureText text={changes.errorFor('phoneStart')} />
            {codeRow ? (
              <>
                <PhoneCodeForm
                  code={code}
                  onChangeCode={setCode}
                  onVerify={() => void check()}
                  verifying={changes.busy === 'phoneCheck'}
                  disabled={disabled}
                />
                <FailureText text={changes.errorFor('phoneCheck')} />
              </>
            ) : null}
          </>
        )}
        {stored !== null ? (
          <>
            <OPButton
              variant="ghost"
              label={t('app.account.phoneRemove')}
              loading={changes.busy === 'phoneRemove'}
              disabled={disabled}
              onPress={() => (verified ? setConfirming(true) : void remove())}
            />
            <FailureText text={changes.errorFor('phoneRemove')} />
          </>
        ) : null}
      </div>
      <KeyboardSheet visible={confirming} onRequestClose={() => setConfirming(false)}>
        <OPText variant="heading" role="heading" aria-level={2}>
          {t('app.account.phoneRemoveTitle')}
        </OPText>
        <OPText tone="secondary">{t('app.account.phoneRemoveBody')}</OPText>
        {removalFactorKey !== null ? <OPText tone="accent">{t(removalFactorKey)}</OPText> : null}
        <OPButton label={t('app.account.phoneRemoveConfirm')} disabled={disabled} onPress={() => void remove()} />
        <OPButton variant="ghost" label={t('app.identity.cancel')} onPress={() => setConfirming(false)} />
      </KeyboardSheet>
    </Card>
  );
}
