import { useState } from 'react';
import { useNavigate } from 'react-router';
import { storedErrorText } from '../../api/request.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useAuth, validateNickname, NICKNAME_MAX } from '../../state/auth.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { useJoiningCirclePreview, useJoiningLinkPreview } from '../../links/useJoinLinks.ts';
import { BackButton, ConsentLine, FailureText, KeyboardScreen, OPButton, OPField, OPText, OfflineNotice } from '../../ui/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { arrivalSubtitle, nicknameError, showsNicknameCounter } from './profileRules.ts';
import styles from '../../forms/Forms.module.css';

export default function ProfileScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { register, error, clearError } = useAuth();
  const link = useJoiningLinkPreview();
  const circle = useJoiningCirclePreview();
  const [nickname, setNickname] = useState('');
  const [touched, setTouched] = useState(false);
  const actions = useKeyedActions();
  const busy = actions.isBusy();

  const check = validateNickname(nickname);
  const fieldError = nicknameError(check, touched);
  const subtitle = arrivalSubtitle({
    linkPreview: link.preview,
    circlePreview: circle.preview,
    circleInAddress: circle.circle !== null,
    joinToken: link.token !== null,
  });
  const canSubmit = check === 'ok' && !busy;

  const submit = async () => {
    setTouched(true);
    if (check !== 'ok') return;
    const run = await actions.run('register', () => {
      tap();
      clearError();
      return register({ nickname });
    });
    if (!run.ok) return;
    if (run.value) success();
    else failure();
  };

  return (
    <KeyboardScreen
      footer={
        <>
          <OPButton label={t('profile.cta')} onPress={() => void submit()} disabled={!canSubmit} loading={busy} />
          <OPButton label={t('logIn.haveAccount')} variant="ghost" disabled={busy} onPress={() => void navigate('/onboarding/log-in')} />
        </>
      }
    >
      <div>
        <BackButton fallbackHref="/onboarding/welcome" />
        <OfflineNotice />
      </div>
      <div className={styles.stackTwo}>
        <OPText variant="title">{t('profile.title')}</OPText>
        {subtitle ? (
          <OPText tone="secondary">{t(subtitle.key, subtitle.params)}</OPText>
        ) : null}
      </div>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void submit();
        }}
      >
        <OPField
          label={t('profile.nameLabel')}
          placeholder={t('profile.namePlaceholder')}
          value={nickname}
          onChangeText={(text) => {
            setNickname(text);
            if (error) clearError();
          }}
          onBlur={() => setTouched(true)}
          error={fieldError ? t(fieldError.key, fieldError.params) : null}
          maxLength={NICKNAME_MAX}
          showCount={showsNicknameCounter(nickname)}
          autoCapitalize="words"
          autoComplete="username"
          autoCorrect="off"
          spellCheck={false}
          enterKeyHint="go"
          autoFocus
        />
      </form>
      <FailureText text={error ? storedErrorText(error, t) : null} tone="danger" variant="body" />
      <div className={styles.stackOne}>
        <OPText variant="caption" tone="secondary">
          {t('profile.manyIdentities')}
        </OPText>
        <OPText variant="caption" tone="secondary">
          {t('profile.startWithOne')}
        </OPText>
        <OPText variant="caption" tone="secondary">
          {t('profile.addMoreLater')}
        </OPText>
      </div>
      <ConsentLine />
    </KeyboardScreen>
  );
}
