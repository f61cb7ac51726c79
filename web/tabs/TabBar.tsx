import { useNavigate } from 'react-router';
import { PRODUCT_NAMES, useTranslation } from '../i18n/index.ts';
import { useIdentity } from '../state/identity.tsx';
import { useNotifications } from '../notifications/notifications.tsx';
import { useBondLow } from '../organism/index.ts';
import { IdentityAvatar, OPText, TabIcons } from '../ui/index.ts';
import { usePressed } from '../ui/usePressed.ts';
import { badgeCount, focusedTab, TABS, type TabEntry } from './tabs.ts';
import styles from './TabBar.module.css';

const PICTURE = 24;

function Badge({ count }: { count: string | null }) {
  if (count === null) return <span className={styles.dot} data-testid="tab-dot" />;
  return (
    <span className={styles.countBadge} data-testid="tab-badge">
      {count}
    </span>
  );
}

function TabPicture({ tab, focused }: { tab: TabEntry; focused: boolean }) {
  const { selected } = useIdentity();
  if (tab.name === 'identity' && selected) {
    return <IdentityAvatar name={selected.name} imageUrl={selected.imageUrl} seed={selected.id} size={PICTURE} />;
  }
  const icon = TabIcons[tab.name];
  if (!tab.tinted) return <img src={icon.src} srcSet={icon.srcSet} alt="" width={PICTURE} height={PICTURE} />;
  // A tinted picture is its shape filled with the focus colour.
  return (
    <span
      aria-hidden="true"
      className={`${styles.tinted} ${focused ? styles.tintFocused : ''}`}
      style={{ maskImage: `url(${icon.src})`, WebkitMaskImage: `url(${icon.src})` }}
    />
  );
}

function TabButton({ tab, focused, badge }: { tab: TabEntry; focused: boolean; badge: string | null | undefined }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [pressed, handlers] = usePressed(true);
  return (
    <button
      type="button"
      className={[styles.tab, focused ? styles.focused : '', pressed ? styles.pressed : ''].filter(Boolean).join(' ')}
      aria-label={t(tab.labelKey)}
      aria-current={focused ? 'page' : undefined}
      data-tab={tab.name}
      onClick={() => {
        if (!focused) void navigate(tab.href);
      }}
      {...handlers}
    >
      <TabPicture tab={tab} focused={focused} />
      {badge === undefined ? null : <Badge count={badge} />}
    </button>
  );
}

/**
 * The top bar of the signed-in tabs: the product name, then the five tab buttons. `screen` is
 * the route file on show, which the tab layout reads from the router.
 */
export function TabBar({ screen }: { screen: string | null }) {
  const focused = focusedTab(screen);
  const { needsSetup } = useIdentity();
  const bondLow = useBondLow();
  const { unread } = useNotifications().counts;

  // undefined: no badge; null: a dot; text: a count.
  const badgeOf = (tab: TabEntry): string | null | undefined => {
    if (tab.name === 'connect') return badgeCount(unread) ?? undefined;
    if (tab.name === 'identity') return needsSetup || bondLow ? null : undefined;
    return undefined;
  };

  return (
    <nav className={styles.barRow}>
      <div className={styles.bar}>
        <OPText variant="eyebrow" tone="hero" className={styles.brand}>
          {PRODUCT_NAMES.en}
        </OPText>
        {TABS.map((tab) => (
          <TabButton key={tab.name} tab={tab} focused={focused === tab.name} badge={badgeOf(tab)} />
        ))}
      </div>
    </nav>
  );
}
