import { useState } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { confirmEncounter, createEncounter, rejectEncounter } from '../api/encounters.ts';
import { actionErrorText, errorText } from '../api/errorText.ts';
import { requestMeet } from '../api/meet.ts';
import { compareConnection, type OrvantanceMatch } from '../api/orvantance.ts';
import { apiPath } from '../api/paths.ts';
import { useTranslation } from '../i18n/index.ts';
import { revealHref } from '../orvantance/matchRules.ts';
import { conversationHref, sessionsHref } from '../talk/calls.ts';
import { useAuth } from '../state/auth.tsx';
import { useConnections } from './connections.tsx';
import { useKeyedActions, type RunResult } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { usePresence } from '../presence/presence.tsx';
import { usePush } from '../state/push.tsx';
import { avatarSeed, Colors, FailureText, hasInAppHistory, IdentityAvatar, KeyboardScreen, MemberText, OPButton, OPText, ScreenHeader, Spinner } from '../ui/index.ts';
import { BlockAndReportSheets } from './BlockAndReportSheets.tsx';
import { CompareSection } from './CompareSection.tsx';
import { ConnectionSharing } from './ConnectionSharing.tsx';
import { displayName, isPromptFor, statusLine, trustLine } from './connectionTexts.ts';
import { EncounterPrompt, EncounterRecorder, MeetingsList } from './EncounterParts.tsx';
import { MeetingSection } from './MeetingSection.tsx';
import { useConnectionDetail } from './useConnectionDetail.ts';
import styles from './Connections.module.css';

const TALK_MODES = [
  { mode: 'Text', key: 'app.talk.modeText' },
  { mode: 'Voice', key: 'app.talk.modeVoice' },
  { mode: 'Video', key: 'app.talk.modeVideo' },
] as const;

/** One action at a time on this screen; accept and remove share the key (and the error line) `connection`. */
const CONNECTION_KEY = 'connection';

/** Actions whose controls go with the connection: their refusal still reads on the general line. */
const onlyWhileConnected = (key: string) => key === 'compare' || key === 'meet' || key === 'record';

/** The detail of one connection; mounted afresh for every connection id. */
export function ConnectionDetail({ id }: { id: string }) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const { token } = useAuth();
  const store = useConnections();
  const presence = usePresence();
  const push = usePush();
  const detail = useConnectionDetail(id, { withMeetings: true });
  const actions = useKeyedActions((error) => actionErrorText(error, t));
  const [recorderOpen, setRecorderOpen] = useState(false);
  const [circleId, setCircleId] = useState<string | null>(null);
  const [comparison, setComparison] = useState<OrvantanceMatch | null>(null);
  const [sheetsOpen, setSheetsOpen] = useState(false);
  const { connection, guard } = detail;

  // A refusal means the screen shows what no longer stands (the other side blocked or
  // removed the connection, say): the connection and its meetings are fetched again.
  const refusedReloads = <T,>(ticket: { live: boolean }) => (result: RunResult<T>): RunResult<T> => {
    if (!result.ok && classifySendFailure(result.error) === 'refused' && ticket.live) {
      void detail.reload();
      void detail.reloadEncounters();
    }
    return result;
  };

  if (!connection) {
    return (
      <KeyboardScreen contentClassName={styles.content}>
        <ScreenHeader title="" fallbackHref="/connections" />
        {detail.loadError ? (
          <FailureText text={detail.loadError} variant="body" />
        ) : (
          <Spinner color={Colors.textSecondary} size="large" />
        )}
      </KeyboardScreen>
    );
  }

  const name = displayName(connection, t);
  const accepted = connection.status === 'Accepted';
  const incoming = connection.status === 'Pending' && !connection.initiatedByMe;
  const busy = actions.isBusy();
  // Only connected members answer a meeting: a pending request or a block leaves nothing to confirm.
  const prompts = accepted ? (detail.encounters?.items ?? []).filter(isPromptFor) : [];
  const nearby = presence.nearby.some((person) => person.connectionId === id);
  const circles = connection.sharedCircles ?? [];
  const chosenCircle = circles.some((circle) => circle.id === circleId) ? circleId : null;

  const goBack = () => {
    if (hasInAppHistory(location)) void navigate(-1);
    else void navigate('/connections', { replace: true });
  };

  const runConnection = (call: (id: string) => Promise<unknown>, leaves: boolean) => {
    const ticket = guard.take();
    void actions.run(CONNECTION_KEY, () => call(id)).then(refusedReloads(ticket)).then((result) => {
      if (result.ok && leaves && ticket.live) goBack();
    });
  };

  /** Record, confirm or reject: then the meetings and the list are looked at again. */
  const runEncounter = (key: string, call: (token: string) => Promise<unknown>, after?: () => void) => {
    if (!token) return;
    const ticket = guard.take();
    void actions
      .run(key, () => call(token), {
        followUp: async () => {
          if (!ticket.live) return;
          after?.();
          await detail.reloadEncounters();
          await store.refresh().catch(() => undefined);
        },
      })
      .then(refusedReloads(ticket));
  };

  const record = () =>
    runEncounter('record', (bearer) => createEncounter(bearer, { connectionId: id, type: 'RealWorld', circleId: chosenCircle }), () => {
      setRecorderOpen(false);
      void push.ask().catch(() => false);
    });

  const askToMeet = () => {
    if (!token) return;
    const ticket = guard.take();
    void actions.run('meet', () => requestMeet({ token, connectionId: id })).then(refusedReloads(ticket)).then((result) => {
      if (!result.ok || !ticket.live) return;
      detail.setActiveMeet(result.value);
      void navigate(apiPath`/meet/${result.value.id}`);
    });
  };

  const compare = () => {
    if (!token) return;
    const ticket = guard.take();
    void actions
      .run('compare', () => compareConnection({ token, connectionId: id }), { errorText: (error) => errorText(error, t) })
      .then(refusedReloads(ticket))
      .then((result) => {
        if (!result.ok || !ticket.live) return;
        setComparison(result.value);
        const href = result.value.revealed ? revealHref(result.value.id) : null;
        if (href) void navigate(href);
      });
  };

  const openReveal = (matchId: string) => {
    const href = revealHref(matchId);
    if (href) void navigate(href);
  };

  const trust = trustLine(detail.encounters?.trust, t);
  const endLabel = connection.status === 'Pending' ? (connection.initiatedByMe ? 'app.connections.withdraw' : 'app.connections.decline') : 'app.connections.remove';

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader title="" fallbackHref="/connections" />
      <div className={`${styles.column} ${styles.centred}`}>
        <IdentityAvatar name={name} imageUrl={connection.other?.imageUrl ?? null} seed={avatarSeed(connection.other?.id, connection.id)} size={96} />
        <OPText variant="heading" role="heading" aria-level={1}>
          <MemberText text={name} />
        </OPText>
        <OPText variant="caption" tone="secondary" data-testid="connection-status">
          {statusLine(connection, t, locale)}
        </OPText>
        {trust ? (
          <OPText variant="caption" tone="accent" data-testid="connection-trust">
            {trust}
          </OPText>
        ) : null}
      </div>

      {accepted ? (
        <MeetingSection
          name={name}
          activeMeet={detail.activeMeet}
          nearby={nearby}
          recorderOpen={recorderOpen}
          requesting={actions.isBusy('meet')}
          requestError={actions.errorOf('meet')}
          onOpenMeet={(meetId) => void navigate(apiPath`/meet/${meetId}`)}
          onRequestMeet={askToMeet}
          onOpenRecorder={() => setRecorderOpen(true)}
        />
      ) : null}
      {accepted && recorderOpen && !detail.activeMeet ? (
        <EncounterRecorder
          name={name}
          circles={circles}
          circleId={chosenCircle}
          onChoose={setCircleId}
          busy={actions.isBusy('record')}
          disabled={busy || !token}
          error={actions.errorOf('record')}
          onRecord={record}
          onCancel={() => {
            setRecorderOpen(false);
            actions.clearError('record');
          }}
        />
      ) : null}

      <FailureText text={actions.errorOf(CONNECTION_KEY) ?? (accepted ? null : actions.errorWhere(onlyWhileConnected))} testId="connection-action-error" tone="danger" />

      {incoming ? (
        <OPButton
          label={t('app.connections.accept')}
          disabled={!store.canWrite || busy}
          loading={actions.isBusy(CONNECTION_KEY)}
          onPress={() => runConnection(store.accept, false)}
        />
      ) : null}
      {accepted ? (
        <div className={styles.column}>
          <div className={styles.modeButtons}>
            {TALK_MODES.map(({ mode, key }) => (
              <OPButton
                key={mode}
                variant="secondary"
                label={t(key)}
                onPress={() => void navigate(conversationHref({ kind: 'Connection', id }, mode))}
              />
            ))}
          </div>
          <OPButton
            variant="ghost"
            label={t('app.connections.conversationsWith', { name })}
            onPress={() => void navigate(sessionsHref({ kind: 'Connection', id }))}
          />
        </div>
      ) : null}

      {accepted ? (
        <CompareSection
          result={comparison}
          busy={actions.isBusy('compare')}
          locked={busy || !token}
          error={actions.errorOf('compare')}
          onCompare={compare}
          onReveal={openReveal}
        />
      ) : null}

      {prompts.map((encounter) => (
        <EncounterPrompt
          key={encounter.id}
          encounter={encounter}
          name={name}
          busy={actions.isBusy(encounter.id)}
          locked={busy}
          error={actions.errorOf(encounter.id)}
          onConfirm={() => runEncounter(encounter.id, (bearer) => confirmEncounter(bearer, encounter.id))}
          onReject={() => runEncounter(encounter.id, (bearer) => rejectEncounter(bearer, encounter.id))}
        />
      ))}

      <MeetingsList encounters={detail.encounters?.items ?? []} />
      {detail.encountersError ? (
        <OPText variant="caption" tone="secondary" data-testid="meetings-error">
          {detail.encountersError}
        </OPText>
      ) : null}

      {accepted && connection.sharing ? (
        <ConnectionSharing connectionId={id} sharing={connection.sharing} onChanged={detail.setSharing} onRefused={() => void detail.reload()} />
      ) : null}

      <OPButton variant="ghost" label={t('app.connections.identityHistory')} onPress={() => void navigate(apiPath`/connection/${id}/history`)} />

      <div className={styles.column}>
        {connection.status === 'Blocked' ? (
          connection.blockedByMe ? (
            <OPButton
              variant="ghost"
              label={t('app.connections.unblock')}
              loading={actions.isBusy(CONNECTION_KEY)}
              disabled={busy}
              onPress={() => runConnection(store.remove, true)}
            />
          ) : null
        ) : (
          <>
            <OPButton
              variant="ghost"
              label={t(endLabel)}
              loading={actions.isBusy(CONNECTION_KEY)}
              disabled={busy}
              onPress={() => runConnection(store.remove, true)}
            />
            <OPButton variant="ghost" label={t('app.connections.block')} disabled={busy || !store.canWrite} onPress={() => setSheetsOpen(true)} />
          </>
        )}
      </div>

      <BlockAndReportSheets connection={connection} name={name} visible={sheetsOpen} onClose={() => {
          setSheetsOpen(false);
          void detail.reload();
        }}
      />
    </KeyboardScreen>
  );
}
