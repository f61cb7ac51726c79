import type { ReactNode } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { BackButton, Colors, GroundScreen, OPText, Spinner } from '../ui/index.ts';

/** The chat widgets' messaging look, their dark theme and our own colours over them. */
export const CHAT_THEME = 'messaging str-chat__theme-dark op-chat-theme';

const centred = { flex: 1, display: 'flex', flexDirection: 'column', alignItems: 'center', justifyContent: 'center', gap: 16, padding: 24 } as const;

/** A centred spinner on the ground screen, while the talk connection is made (which can take a while). */
export function TalkConnecting() {
  return (
    <GroundScreen>
      <BackButton fallbackHref="/" />
      <div style={centred}>
        <Spinner color={Colors.textSecondary} />
      </div>
    </GroundScreen>
  );
}

/** Without a bearer token or with a placeholder identity no connection can be made at all. */
export function TalkSignInAgain() {
  const { t } = useTranslation();
  return (
    <GroundScreen>
      <BackButton fallbackHref="/" />
      <div style={centred}>
        <OPText variant="body" tone="secondary" center role="status">
          {t('app.talk.signInAgain')}
        </OPText>
      </div>
    </GroundScreen>
  );
}

export function Centred({ children }: { children?: ReactNode }) {
  return <div style={centred}>{children}</div>;
}
