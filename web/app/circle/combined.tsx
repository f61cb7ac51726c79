import { useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { startCircleChat, type CombinedGroup, type CombinedMember } from '../../api/circles.ts';
import { storedErrorText } from '../../api/errorText.ts';
import { apiPath } from '../../api/paths.ts';
import { withQuery } from '../../api/query.ts';
import { CircleListSheet, type CircleListRow } from '../../circles/CircleListSheet.tsx';
import { CircleLoading } from '../../circles/CircleLoading.tsx';
import styles from '../../circles/Circles.module.css';
import { memberCountText } from '../../circles/circleTexts.ts';
import { combinedAboutKey, combinedTitleKey } from '../../circles/CombinedGroupCard.tsx';
import { CombinedPersonRow } from '../../circles/CombinedPersonRow.tsx';
import { directCircleOf, reachChoices } from '../../circles/reachCircle.ts';
import { personKey, useCombinedMembers } from '../../circles/useCombinedMembers.ts';
import { useTranslation } from '../../i18n/index.ts';
import { combinedCaption } from '../../circles/circleModel.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useCircles } from '../../circles/circles.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { notSignedInError } from '../../state/playerList.ts';
import { useSocialSession } from '../../state/socialSession.ts';
import { BackButton, Colors, CombinedIcon, FailureText, IconButton, KeyboardScreen, OPButton, OPText, ScreenHeader, Spinner, useShownWindow } from '../../ui/index.ts';
import { PAGE_SIZE } from '../../state/playerList.ts';

type Sheet = { kind: 'madeOf' } | { kind: 'reach'; person: CombinedMember } | null;

/** The people of one combined group; a chat with one of them goes through a real circle. */
export default function CombinedCirclesScreen() {
  const { t } = useTranslation();
  const [params] = useSearchParams();
  const key = params.get('key');
  const { combined, combinedReady, combinedError, error, refresh } = useCircles();
  const group = key === null ? undefined : combined.find((g) => g.key === key);

  // Before the groups have come, a missing one says nothing: it may still be on its way.
  if (!group && !combinedReady) {
    const failure = error ?? combinedError;
    return (
      <KeyboardScreen>
        <div>
          <BackButton fallbackHref="/circles" />
        </div>
        <CircleLoading error={failure === null ? null : storedErrorText(failure, t)} onRetry={() => void refresh()} />
      </KeyboardScreen>
    );
  }
  if (!group) {
    return (
      <KeyboardScreen>
        <div className={styles.screen}>
          <ScreenHeader title={t('app.circles.combined.goneTitle')} fallbackHref="/circles" />
          <OPText tone="secondary">{t('app.circles.combined.goneBody')}</OPText>
        </div>
      </KeyboardScreen>
    );
  }
  return <CombinedGroupView group={group} />;
}

function CombinedGroupView({ group }: { group: CombinedGroup }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token, playerId } = useSocialSession();
  const { items: myCircles } = useCircles();
  const people = useCombinedMembers(token, group.type, group.anchor?.id ?? null);
  const actions = useKeyedActions();
  const [sheet, setSheet] = useState<Sheet>(null);
  const madeOf = t('app.circles.combined.madeOf');
  // A chat that opens after the member left the screen (or signed out) must not move them.
  const guard = useAnswerGuard(group.key, playerId);

  const chat = (person: CombinedMember, circleId: string) => {
    const ticket = guard.take();
    void actions.run(
      personKey(person),
      async () => {
        if (!token) throw notSignedInError();
        return startCircleChat(token, circleId, person.playerId);
      },
      { followUp: (target) => ticket.live && navigate(withQuery('/talk/conversation', { kind: target.targetKind, id: target.targetId, mode: 'Text' })) },
    );
  };

  const press = (person: CombinedMember) => {
    if (actions.isBusy()) return;
    const direct = directCircleOf(person);
    if (direct !== null) chat(person, direct);
    else setSheet({ kind: 'reach', person });
  };

  const madeOfRows: CircleListRow[] = [
    ...(group.anchor ? [{ id: group.anchor.id, name: group.anchor.name, imageUrl: group.anchor.imageUrl ?? null, own: true, myIdentity: group.anchor.myIdentity ?? null }] : []),
    ...group.circles.map((circle) => ({
      id: circle.id,
      name: circle.name,
      imageUrl: circle.imageUrl ?? null,
      caption: memberCountText(circle.memberCount ?? 0, t),
      myIdentity: circle.myIdentity ?? null,
    })),
  ];

  // The backend may send any number of people in one answer: a page of rows is drawn at a time.
  const rows = useShownWindow(people.items, PAGE_SIZE);
  const showMore = () => {
    rows.more();
    if (rows.hidden === 0) people.loadMore();
  };

  let body;
  if (people.items === null) {
    body =
      people.error !== null ? (
        <FailureText text={people.error} tone="hero" />
      ) : (
        <div className={styles.center}>
          <Spinner color={Colors.accent} />
        </div>
      );
  } else if (people.items.length === 0) {
    body = <OPText tone="secondary">{t('app.circles.combined.nobody')}</OPText>;
  } else {
    body = (
      <div className={styles.list}>
        {(rows.shown ?? []).map((person) => {
          const rowKey = personKey(person);
          return (
            <CombinedPersonRow
              key={rowKey}
              person={person}
              busy={actions.isBusy(rowKey)}
              disabled={actions.isBusy()}
              error={actions.errorOf(rowKey)}
              onPress={() => press(person)}
              onLongPress={() => {
                if (!actions.isBusy()) setSheet({ kind: 'reach', person });
              }}
            />
          );
        })}
      </div>
    );
  }

  return (
    <KeyboardScreen>
      <div className={styles.screen}>
        <ScreenHeader
          title={t(combinedTitleKey(group))}
          caption={combinedCaption(group, myCircles, t)}
          fallbackHref="/circles"
          action={<IconButton icon={<CombinedIcon />} label={madeOf} onPress={() => setSheet({ kind: 'madeOf' })} />}
        />
        <OPText tone="secondary">{t(combinedAboutKey(group))}</OPText>
        <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
          {t('app.circles.combined.whoIsHere')}
        </OPText>
        {body}
        {people.items !== null ? <FailureText text={people.error} tone="hero" /> : null}
        {people.hasMore || rows.hidden > 0 ? (
          <OPButton variant="ghost" label={t('app.circles.showMore')} loading={people.loadingMore} onPress={showMore} />
        ) : null}
      </div>
      <CircleListSheet
        visible={sheet?.kind === 'madeOf'}
        title={madeOf}
        circles={madeOfRows}
        onPick={(row) => {
          setSheet(null);
          void navigate(apiPath`/circle/${row.id}`);
        }}
        onClose={() => setSheet(null)}
      />
      <CircleListSheet
        visible={sheet?.kind === 'reach'}
        title={
          sheet?.kind === 'reach'
            ? t('app.circles.combined.reachThrough', { name: sheet.person.identity?.nickname || t('app.circles.combined.member') })
            : ''
        }
        circles={sheet?.kind === 'reach' ? reachChoices(sheet.person, group) : []}
        onPick={(row) => {
          if (sheet?.kind !== 'reach') return;
          setSheet(null);
          chat(sheet.person, row.id);
        }}
        onClose={() => setSheet(null)}
      />
    </KeyboardScreen>
  );
}
