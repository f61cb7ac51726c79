import type { ReactNode } from 'react';
import { errorText, storedErrorText } from '../api/errorText.ts';
import { useTranslation } from '../i18n/index.ts';
import type { Talk } from './talk.tsx';
import { BackButton, Colors, FailureText, GroundScreen, OPButton, OPText, Spinner } from '../ui/index.ts';
// The widgets' dress in our palette comes with the talk area's modules that name its classes,
// not with the first screen.
import '../assets/widget-theme.css';
import styles from './Talk.module.css';

/** The chat widgets' messaging look, their dark theme and our own colours over them. */
export const CHAT_THEME = 'messaging str-chat__theme-dark op-chat-theme';

/** A centred spinner on the ground screen, while the talk connection is made (which can take a while). */
export function TalkConnecting() {
  return (
    <GroundScreen>
      <BackButton fallbackHref="/" />
      <div className={styles.centred}>
        <Spinner color={Colors.textSecondary} />
      </div>
    </GroundScreen>
  );
}

/**
 * The member's identities could not be had from the backend, and without one of them no
 * connection can be asked for: why, and a way to ask for them again.
 */
export function TalkWithoutIdentity({ failure, retry }: { failure: unknown; retry: () => void }) {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <BackButton fallbackHref="/" />
      <TalkFailure text={errorText(failure)} detail={null}>
        <OPButton variant="secondary" compact label={t('app.talk.retry')} onPress={retry} />
      </TalkFailure>
    </GroundScreen>
  );
}

/** Without a bearer token or with a placeholder identity no connection can be made at all. */
export function TalkSignInAgain() {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <BackButton fallbackHref="/" />
      <div className={styles.centred}>
        <OPText variant="body" tone="secondary" center role="status">
          {t('app.talk.signInAgain')}
        </OPText>
      </div>
    </GroundScreen>
  );
}

export function Centred({ children }: { children?: ReactNode }) {
  return <div className={styles.centred}>{children}</div>;
}

/**
 * The talk connection failed or the service is not set up: our own text in the member's
 * language, what the backend or the chat library said only as a detail below it (the
 * library speaks English whatever the locale), and a way to try once more.
 */
export function TalkConnectionFailure({ talk }: { talk: Pick<Talk, 'status' | 'error' | 'retry'> }) {
  const { t } = useTranslation();
  return (
    <TalkFailure text={t(talk.status === 'unavailable' ? 'app.talk.notConfigured' : 'app.talk.connectFailed')} detail={talk.error}>
      <OPButton variant="secondary" compact label={t('app.talk.retry')} onPress={talk.retry} />
    </TalkFailure>
  );
}

export interface TalkFailureProps {
  /** Our own words for what failed. */
  text: string;
  /** What was said of it (`failureDetail`), in the store form, or null. */
  detail: string | null;
  /** The way on: try again, go back to the chat. */
  children?: ReactNode;
}

/** A failure of the talk area, centred where its content would be: our text, the detail beneath it, and the way on. */
export function TalkFailure({ text, detail, children }: TalkFailureProps) {
  const { t } = useTranslation();
  return (
    <Centred>
      <FailureText text={text} variant="body" tone="primary" center />
      {detail ? (
        <OPText variant="caption" tone="secondary" center dir="auto">
          {storedErrorText(detail, t)}
        </OPText>
      ) : null}
      {children}
    </Centred>
  );
}
