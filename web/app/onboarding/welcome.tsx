import { useEffect, useLayoutEffect, useRef, useState, type CSSProperties } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation, type LocaleCode } from '../../i18n/index.ts';
import { canOfferExistingAccount } from '../../state/auth.tsx';
import { bondColour, GroundScreen, LanguageMarquee, OPButton, OPLogo, OPText, Palette, Spacing, Type, useAnimatedValue, useWindowSize } from '../../ui/index.ts';
import {
  useAmbientHeartbeat,
  useDeviceArousal,
  useReducedMotion,
  useTapTempo,
  useValence,
  valence,
} from '../../organism/index.ts';
import { easeOutCubic } from '../../platform/animation.ts';
import { shownBond, welcomeLayout } from './welcomeLayout.ts';

const ENTRANCE_MS = 620;
const ENTRANCE_RISE = 16;
const LOGO_MIN_HEIGHT = 120;
const NARROW_SUBTITLE_WIDTH = 340;

export const RESTART_WARNING =
  '[i18n] Layout direction changed but the app could not restart itself. The new direction applies from the next start.';

/** Reloads the page so that a new text direction is laid out from the start. */
export function restartForDirection(reload: () => void = () => window.location.reload()): void {
  try {
    reload();
  } catch (error) {
    console.warn(RESTART_WARNING, error);
  }
}

function useShownBond(): number {
  const [shown, setShown] = useState(() => valence.get());
  useEffect(() => {
    setShown((prev) => shownBond(prev, valence.get()));
    return valence.subscribe((live) => setShown((prev) => shownBond(prev, live)));
  }, []);
  return shown;
}

export interface WelcomeScreenProps {
  /** Without it the button starts registration; `/language` passes its own way out. */
  onContinue?: () => void;
}

export function WelcomeScreen({ onContinue }: WelcomeScreenProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const reduced = useReducedMotion();
  useAmbientHeartbeat();
  useDeviceArousal(!reduced);
  useValence();
  const onLogoPress = useTapTempo(!reduced);
  const bond = useShownBond();
  const { width, height } = useWindowSize();
  const layout = welcomeLayout(width, height);

  const entrance = useAnimatedValue(0);
  const rising = useRef<HTMLDivElement>(null);
  // Before the screen's first paint, so that the first frame it is drawn in already runs the
  // entrance instead of waiting for the effects after it.
  useLayoutEffect(() => {
    const paint = (value: number) => {
      const node = rising.current;
      if (!node) return;
      node.style.opacity = String(value);
      node.style.transform = value >= 1 ? '' : `translateY(${(1 - value) * ENTRANCE_RISE}px)`;
    };
    const off = entrance.subscribe(paint);
    if (reduced) entrance.set(1);
    else if (entrance.get() < 1) void entrance.timing(1, ENTRANCE_MS, easeOutCubic);
    paint(entrance.get());
    return () => {
      off();
      entrance.stop();
    };
  }, [entrance, reduced]);

  const next = () => {
    if (onContinue) return onContinue();
    void navigate(canOfferExistingAccount() ? '/onboarding/connect' : '/onboarding/profile');
  };

  const onPick = (_code: LocaleCode, needsRestart: boolean) => {
    if (needsRestart) restartForDirection();
  };

  const titleStyle: CSSProperties = layout.wide
    ? { fontSize: Type.display.fontSize * layout.titleScale, lineHeight: `${Type.display.lineHeight * layout.titleScale}px` }
    : {};
  const subtitleStyle: CSSProperties = layout.wide
    ? { fontSize: Type.body.fontSize * layout.subtitleScale, lineHeight: `${Type.body.lineHeight * layout.subtitleScale}px` }
    : { maxWidth: NARROW_SUBTITLE_WIDTH };
  const button = (
    <OPButton
      label={t('welcome.cta')}
      onPress={next}
      color={bondColour(bond, Palette.magenta)}
      style={{ width: layout.wide ? '100%' : '66%' }}
    />
  );
  const texts = (
    <>
      <OPText variant="display" center={!layout.wide} style={titleStyle}>
        {t('welcome.title')}
      </OPText>
      <OPText variant="body" tone="secondary" center={!layout.wide} style={subtitleStyle}>
        {t('welcome.presence')}
      </OPText>
    </>
  );

  return (
    <GroundScreen plain bleed={<LanguageMarquee onPick={onPick} />} data-testid="welcome-screen">
      <div
        ref={rising}
        style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: Spacing.four, paddingBottom: Spacing.four, opacity: 0, minHeight: 0 }}
      >
        <OPLogo animated={!reduced} onPress={onLogoPress} style={{ flex: 1, minHeight: LOGO_MIN_HEIGHT }} />
        {layout.wide ? (
          <div style={{ display: 'flex', flexDirection: 'row', alignItems: 'flex-end', gap: Spacing.four }}>
            <div style={{ flex: 2, display: 'flex', flexDirection: 'column', gap: Spacing.two }}>{texts}</div>
            <div style={{ flex: 1, display: 'flex', justifyContent: 'flex-end' }}>{button}</div>
          </div>
        ) : (
          <div style={{ display: 'flex', flexDirection: 'column', alignItems: 'center', gap: Spacing.three }}>
            {texts}
            {button}
          </div>
        )}
      </div>
    </GroundScreen>
  );
}

export default function WelcomeRoute() {
  return <WelcomeScreen />;
}
