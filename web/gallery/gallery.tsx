import { StrictMode, useState, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { MemoryRouter } from 'react-router';
import { I18nProvider } from '../i18n/index.ts';
import { loadEnglish } from '../i18n/tables.ts';
import {
  BackIcon,
  Card,
  CheckCircleIcon,
  ChildrenIcon,
  Chip,
  CloseIcon,
  Colors,
  CombinedIcon,
  ConsentLine,
  EditableAvatar,
  ExitFullscreenIcon,
  EyeIcon,
  FailureText,
  FullscreenIcon,
  GearIcon,
  HelpButton,
  HelpIcon,
  IconButton,
  IdentityAvatar,
  KeyboardSheet,
  OfflineBanner,
  OPButton,
  OPField,
  OPLink,
  OPLogo,
  OPText,
  QrIcon,
  ScanIcon,
  ScreenHeader,
  ShieldIcon,
  SwitchRow,
  TabIcons,
  Type,
  type TypeVariant,
} from '../ui/index.ts';
import styles from './Gallery.module.css';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className={styles.section} data-section={title}>
      <OPText variant="eyebrow" tone="secondary">
        {title}
      </OPText>
      <div className={styles.items}>{children}</div>
    </section>
  );
}

function Chips() {
  const [on, setOn] = useState(true);
  const [pick, setPick] = useState('one');
  return (
    <>
      <Chip label="Toggle" selected={on} onPress={() => setOn((v) => !v)} />
      <Chip label="Off" />
      <Chip label="Disabled" disabled />
      <Chip label="Busy" busy />
      <Chip label="Chosen, disabled" selected disabled />
      <Chip label="Ada Lovelace" memberLabel selected picture={<IdentityAvatar name="Ada Lovelace" seed="circle-1" size={24} />} />
      <Chip label="Grace" memberLabel pictureOnly picture={<IdentityAvatar name="Grace" seed="person-7" size={24} />} />
      <Chip kind="action" label="Action" />
      <div role="radiogroup" aria-label="Radio chips" style={{ display: 'flex', gap: 8 }}>
        {['one', 'two', 'three'].map((key) => (
          <Chip key={key} kind="radio" label={key} selected={pick === key} onPress={() => setPick(key)} />
        ))}
      </div>
      <div data-testid="narrow-chips" style={{ display: 'flex', flexWrap: 'wrap', width: 200 }}>
        <Chip label={`Long${'w'.repeat(200)}`} memberLabel />
      </div>
    </>
  );
}

const ICONS = [BackIcon, GearIcon, HelpIcon, QrIcon, ScanIcon, CloseIcon, ShieldIcon, FullscreenIcon, ExitFullscreenIcon, CombinedIcon, ChildrenIcon];

function Gallery() {
  const [sheet, setSheet] = useState(new URLSearchParams(location.search).has('sheet'));
  return (
    <div className={styles.page}>
      <div className={styles.header}>
        <ScreenHeader title="Kit" caption="Every component in its states" action={<HelpButton topic="identity" />} />
      </div>
      <Section title="type">
        <div className={styles.type}>
          {(Object.keys(Type) as TypeVariant[]).map((variant) => (
            <OPText key={variant} variant={variant} data-variant={variant}>
              {variant} العربية Orvantance
            </OPText>
          ))}
          <OPText tone="secondary">secondary</OPText>
          <OPText tone="hero">hero</OPText>
          <OPText tone="accent">accent</OPText>
          <OPText tone="link">link</OPText>
          <OPText center>centred</OPText>
        </div>
      </Section>
      <Section title="buttons">
        <OPButton label="Primary" />
        <OPButton label="Secondary" variant="secondary" />
        <OPButton label="Earth" variant="earth" />
        <OPButton label="Ghost" variant="ghost" />
        <OPButton label="Disabled" disabled />
        <OPButton label="Loading" loading />
        <OPButton label="Compact" compact leading={<CheckCircleIcon size={18} checked color={Colors.onPrimary} tick={Colors.primary} />} />
        <OPButton label="Bond colour" color={Colors.accent} />
        <OPLink label="A link" />
        <OPLink label="Disabled link" disabled />
        <OPLink label="Loading link" loading />
      </Section>
      <Section title="fields">
        <div className={styles.fields}>
          <OPField label="Nickname" placeholder="Your name" value="" onChange={() => {}} />
          <OPField label="Bio" value={'x'.repeat(455)} maxLength={500} showCount onChange={() => {}} />
          <OPField label="Bio" value={'x'.repeat(495)} maxLength={500} showCount error="Too long soon" onChange={() => {}} />
          <OPField label="Password" value="secret" secureTextEntry onChange={() => {}} />
          <OPField label="Note" value="Long text" minHeight={96} onChange={() => {}} inline />
        </div>
      </Section>
      <Section title="chips">
        <Chips />
      </Section>
      <Section title="icons">
        {ICONS.map((Icon, i) => (
          <IconButton key={i} icon={<Icon />} label={`icon ${i}`} active={i === 1} disabled={i === 2} />
        ))}
        <EyeIcon off />
        <CheckCircleIcon checked color={Colors.success} />
        {Object.entries(TabIcons).map(([name, icon]) => (
          <img key={name} src={icon.src} srcSet={icon.srcSet} width={icon.size} height={icon.size} alt={name} />
        ))}
      </Section>
      <Section title="avatars">
        <IdentityAvatar name="Ada Lovelace" seed="circle-1" />
        <IdentityAvatar name="grace" seed="person-7" size={64} />
        <IdentityAvatar name="   " seed="x" />
        <IdentityAvatar name="Broken Picture" imageUrl="/missing-picture.png" seed="identity-42" />
        <EditableAvatar name="Edit me" seed="y" />
        <EditableAvatar name="Busy" seed="w" busy />
        <EditableAvatar name="Disabled" seed="g7" disabled size={56} />
      </Section>
      <Section title="notices">
        <div className={styles.wide}>
          <OfflineBanner visible editingDisabled />
          <ConsentLine />
        </div>
      </Section>
      <Section title="cards and switches">
        <Card style={{ width: 360 }}>
          <SwitchRow label="On" hint="A caption under the label" on onChange={() => {}} />
          <SwitchRow label="Off" on={false} onChange={() => {}} />
          <SwitchRow label="Disabled" on disabled onChange={() => {}} />
        </Card>
        <Card border={Colors.primary} style={{ width: 360 }}>
          <OPText>A card with its own border</OPText>
        </Card>
      </Section>
      <Section title="failures">
        <div style={{ display: 'flex', flexDirection: 'column', gap: 12, width: '100%' }}>
          <FailureText text="A failure under its controls (with_code)" />
          <FailureText text="The server's words" code="code_beneath" />
          <FailureText text="In magenta" tone="hero" variant="body" />
          <FailureText text="In the danger colour" tone="danger" />
          <FailureText text="Could not load this" variant="body" retry={{ label: 'Try again', onPress: () => {} }} />
        </div>
      </Section>
      <Section title="logo">
        <OPLogo style={{ width: 240, height: 240 }} />
        <OPLogo style={{ width: 420, height: 140 }} />
        <OPButton label="Open sheet" variant="secondary" onPress={() => setSheet(true)} />
      </Section>
      <KeyboardSheet visible={sheet} onRequestClose={() => setSheet(false)}>
        <OPText variant="heading">A sheet</OPText>
        <OPText tone="secondary">Escape closes it.</OPText>
        <OPButton label="Close" onPress={() => setSheet(false)} />
      </KeyboardSheet>
    </div>
  );
}

// The kit's texts come from the full English table, which no route fetches here.
await loadEnglish();
createRoot(document.getElementById('root') as HTMLElement).render(
  <StrictMode>
    <I18nProvider>
      <MemoryRouter>
        <Gallery />
      </MemoryRouter>
    </I18nProvider>
  </StrictMode>,
);
