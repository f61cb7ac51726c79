import { useCallback, useEffect, useState, type ComponentType } from 'react';
import { formatDate } from '../api/time.ts';
import { inSentence, useTranslation } from '../i18n/index.ts';
import { useTalk } from './talk.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { Chip, Colors, OPText, Spinner } from '../ui/index.ts';
import { useMutedMessageDecision, useMutedMessagesPolicy, type MutedMessagesPolicy } from './mutedMessages.ts';
import type { TalkMuting } from './muting.ts';
import type { ChatChannel, ChatMessage } from './sdk/types.ts';
import { messageRule, systemLineText, systemLineWhen } from './systemLines.ts';
import '../assets/widget-theme.css';
import styles from './Talk.module.css';
import { failureDetail } from './failureDetail.ts';
import { Centred, TalkFailure } from './TalkScreenStates.tsx';

export interface ChatViewProps {
  type: string;
  id: string;
  hiddenUserIds: readonly string[];
  muting: TalkMuting;
}

/** The conversation's chat channel, watched while shown, with the message rule laid over it. */
export function ChatView({ type, id, hiddenUserIds, muting }: ChatViewProps) {
  const { t, locale } = useTranslation();
  const { chatClient, sdk } = useTalk();
  const [shown, setShown] = useState<ChatChannel | null>(null);
  // What the channel's failure said (its detail, or null), or no failure.
  const [failure, setFailure] = useState<{ detail: string | null } | null>(null);
  const policy = useMutedMessagesPolicy(hiddenUserIds, muting);
  const decide = useMutedMessageDecision(policy);

  useEffect(() => {
    if (!chatClient) return undefined;
    let live = true;
    setShown(null);
    // The chat library refuses some channel names outright (a ":" in the type or id) by throwing
    // before any request; that is this channel's failure, not the screen's.
    let channel: ChatChannel;
    try {
      channel = chatClient.channel(type, id);
    } catch (error) {
      setFailure({ detail: failureDetail(error) });
      return undefined;
    }
    setFailure(null);
    channel.watch().then(
      () => {
        if (live) setShown(channel);
      },
      (error: unknown) => {
        if (live) setFailure({ detail: failureDetail(error) });
      },
    );
    return () => {
      live = false;
      setShown(null);
      void channel.stopWatching().catch(() => undefined);
    };
  }, [chatClient, type, id]);

  const renderMessage = useCallback(
    (message: ChatMessage, Default: ComponentType) => {
      switch (messageRule(message, decide)) {
        case 'nothing':
          return null;
        case 'nudge':
          return <MutedNudgeLine userId={message.userId ?? ''} policy={policy} />;
        case 'system':
          return <SystemLine message={message} />;
        default:
          return <Default />;
      }
    },
    [decide, policy],
  );

  if (failure !== null) return <TalkFailure text={t('app.talk.chatFailed')} detail={failure.detail} />;
  if (!shown || !sdk) {
    return (
      <Centred>
        <Spinner color={Colors.textSecondary} />
      </Centred>
    );
  }
  const { ChannelView } = sdk.widgets;
  return (
    <div className="op-chat" lang={locale}>
      <ChannelView channel={shown} renderMessage={renderMessage} />
    </div>
  );
}

export function SystemLine({ message }: { message: ChatMessage }) {
  const { t, locale } = useTranslation();
  const text = systemLineText(message, t) ?? message.text ?? '';
  const when = systemLineWhen(message);
  const time = formatDate(when, locale, 'clockTime');
  // A line without words is no line: its time alone says nothing.
  if (text.trim() === '') return null;
  return (
    <div className={styles.systemLine}>
      <OPText variant="caption" tone="secondary" center>
        {time === '' ? text : `${inSentence(text)} · ${time}`}
      </OPText>
    </div>
  );
}

export function MutedNudgeLine({ userId, policy }: { userId: string; policy: MutedMessagesPolicy }) {
  const { t } = useTranslation();
  const unmute = policy.unmuteFor(userId);
  const actions = useKeyedActions();
  return (
    <div className={styles.nudgeLine}>
      <OPText variant="caption" tone="secondary" center>
        {t('app.talk.chatNudge', { name: policy.nameFor(userId) || t('app.connections.unknownMember') })}
      </OPText>
      {unmute ? (
        <Chip
          kind="action"
          label={t('app.talk.unmuteThem')}
          busy={actions.isBusy()}
          // A failed unmute leaves the line; the next record answer decides again.
          onPress={() => void actions.run('unmute', unmute)}
        />
      ) : null}
    </div>
  );
}
