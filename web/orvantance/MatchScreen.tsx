import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { answerOrvantance, revealOrvantance } from '../api/orvantance.ts';
import type { OrvantanceMatch } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { connectionHref } from '../notifications/routing.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { BackButton, Chip, FailureText, GroundScreen, IdentityAvatar, MemberText, OPButton, OPText } from '../ui/index.ts';
import {
  ALL_PICK,
  answeredMatch,
  engineChipText,
  matchSection,
  otherName,
  otherSeed,
  revealHref,
  togglePick,
  yesChoice,
  type Picks,
} from './matchRules.ts';
import { useMatch } from './useMatch.ts';
import { contextLine, strengthWord } from './words.ts';
import { SettingsPending } from './SettingsPending.tsx';
import styles from './Matches.module.css';
import frame from './Orvantance.module.css';

type Action = 'yes' | 'no' | 'reveal';

/** One match: who, where, how strong, and the member's answer or the way to the reveal. */
export function MatchScreen() {
  const id = useParams().id ?? '';
  // Picks and failures belong to one match: another address starts afresh.
  return <MatchView key={id} id={id} />;
}

function MatchView({ id }: { id: string }) {
  const { t } = useTranslation();
  const { match, loadError, token, guard, setMatch, reload } = useMatch(id);
  const actions = useKeyedActions();
  const [picks, setPicks] = useState<Picks>(new Set());

  /** One action at a time; its answer replaces the match while the screen still shows it. */
  const act = (action: Action, send: (token: string) => Promise<OrvantanceMatch>) => {
    if (!token || match === null || actions.isBusy()) return;
    const ticket = guard.take();
    const shown = match;
    void actions
      .run(action, async () => {
        const answer = await send(token);
        if (ticket.apply()) setMatch(answeredMatch(shown, answer));
      })
      .then((result) => {
        // A refusal means the match no longer stands as shown (the other side declined it, say).
        if (!result.ok && classifySendFailure(result.error) === 'refused' && ticket.live) reload();
      });
  };

  let body;
  if (match === null) {
    body = <SettingsPending loadError={loadError} sessionMissing={!token} />;
  } else {
    const name = otherName(match, t);
    const section = matchSection(match);
    const identities = match.myIdentities ?? [];
    const busy = actions.isBusy() || !token;
    const answerError = actions.errorOf('yes') ?? actions.errorOf('no');
    body = (
      <>
        <div className={styles.head}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.orvantance.screen.title')}
          </OPText>
          <IdentityAvatar name={name} imageUrl={match.other?.imageUrl ?? null} seed={otherSeed(match)} size={96} />
          <OPText variant="title" role="heading" aria-level={1}>
            <MemberText text={name} />
          </OPText>
          <OPText variant="body" tone="secondary">
            {contextLine(match, t)}
          </OPText>
          <OPText variant="bodyStrong" tone="hero">
            {t('app.orvantance.screen.strength', { strength: strengthWord(match.strength, t) })}
          </OPText>
        </div>
        {match.engines && match.engines.length > 0 ? (
          <div className={styles.chips}>
            {match.engines.map((entry, i) => (
              <OPText key={`${entry.key}-${i}`} variant="caption" className={styles.engineChip}>
                {engineChipText(entry, t)}
              </OPText>
            ))}
          </div>
        ) : null}

        {section === 'answer' ? (
          <div className={styles.section} data-testid="answer">
            {identities.length > 1 ? (
              <>
                <OPText variant="eyebrow" tone="secondary">
                  {t('app.orvantance.screen.answerAs')}
                </OPText>
                <div className={styles.chips}>
                  {identities.map((identity) => (
                    <Chip
                      key={identity.id}
                      label={identity.nickname}
                      memberLabel
                      selected={picks.has(identity.id)}
                      disabled={actions.isBusy()}
                      onPress={() => setPicks(togglePick(picks, identity.id))}
                      picture={<IdentityAvatar name={identity.nickname} imageUrl={identity.imageUrl ?? null} seed={identity.id} size={24} />}
                    />
                  ))}
                  <Chip
                    label={t('app.orvantance.screen.allIdentities')}
                    selected={picks.has(ALL_PICK)}
                    disabled={actions.isBusy()}
                    onPress={() => setPicks(togglePick(picks, ALL_PICK))}
                  />
                </div>
              </>
            ) : null}
            <div className={styles.buttons}>
              <OPButton
                label={t('app.orvantance.screen.yes')}
                loading={actions.isBusy('yes')}
                disabled={busy}
                onPress={() => act('yes', (tk) => answerOrvantance({ token: tk, id: match.id, yes: true, ...yesChoice(picks, identities.length) }))}
              />
              <OPButton
                label={t('app.orvantance.screen.no')}
                variant="secondary"
                loading={actions.isBusy('no')}
                disabled={busy}
                onPress={() => act('no', (tk) => answerOrvantance({ token: tk, id: match.id, yes: false, identityIds: [], allIdentities: false }))}
              />
            </div>
            <FailureText text={answerError} />
            <OPText variant="caption" tone="secondary">
              {t('app.orvantance.screen.line', { name })}
            </OPText>
          </div>
        ) : null}

        {section === 'saidYes' ? <OPText variant="body">{t('app.orvantance.screen.saidYes', { name })}</OPText> : null}
        {section === 'closed' ? (
          <OPText variant="body" tone="secondary">
            {t('app.orvantance.screen.closed')}
          </OPText>
        ) : null}
        {section === 'seeWhy' || section === 'waiting' || section === 'askReveal' ? (
          <ConnectedSection match={match} section={section} name={name} busy={busy} revealing={actions.isBusy('reveal')} error={actions.errorOf('reveal')} onReveal={() => act('reveal', (tk) => revealOrvantance({ token: tk, id: match.id }))} />
        ) : null}
      </>
    );
  }

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={frame.screen}>
        <div>
          <BackButton fallbackHref="/orvantance" />
        </div>
        {body}
      </div>
    </GroundScreen>
  );
}

interface ConnectedSectionProps {
  match: OrvantanceMatch;
  section: 'seeWhy' | 'waiting' | 'askReveal';
  name: string;
  busy: boolean;
  revealing: boolean;
  error: string | null;
  onReveal: () => void;
}

function ConnectedSection({ match, section, name, busy, revealing, error, onReveal }: ConnectedSectionProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const connection = match.connectionId ? connectionHref(match.connectionId) : null;
  const reveal = revealHref(match.id);
  return (
    <div className={styles.section} data-testid="connected">
      <OPText variant="bodyStrong">{t('app.orvantance.screen.connected')}</OPText>
      {connection ? <OPButton label={t('app.orvantance.screen.openConnection')} variant="secondary" onPress={() => void navigate(connection)} /> : null}
      {section === 'seeWhy' && reveal ? <OPButton label={t('app.orvantance.screen.seeWhy')} onPress={() => void navigate(reveal)} /> : null}
      {section === 'askReveal' ? <OPButton label={t('app.orvantance.screen.seeWhy')} loading={revealing} disabled={busy} onPress={onReveal} /> : null}
      {section === 'waiting' ? <OPText variant="body">{t('app.orvantance.screen.revealWaiting', { name })}</OPText> : null}
      <FailureText text={error} />
      <OPText variant="caption" tone="secondary">
        {t('app.orvantance.screen.revealLine')}
      </OPText>
    </div>
  );
}
