import { useEffect, useState, type ReactNode } from 'react';
import { errorText } from '../api/errorText.ts';
import { REPORT_REASONS, type ReportReason } from '../api/reports.ts';
import {
  addTermChild,
  addTermName,
  addTermParent,
  createTerm,
  fetchTerm,
  reportTerm,
  setTermDescription,
  TermLimits,
  type TermDetail,
  type TermKind,
  type TermSummary,
} from '../api/terms.ts';
import { inSentence, useTranslation } from '../i18n/index.ts';
import { reasonLabel } from '../moderation/reasonLabel.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { isLocalIdentityId } from '../state/identity.tsx';
import { useKeyedActions, type KeyedActions } from '../state/keyedActions.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { ChoiceOption } from '../ui/ChoiceOption.tsx';
import { Chip, Colors, FailureText, KeyboardSheet, MemberText, OPButton, OPField, OPLink, OPText, Spinner } from '../ui/index.ts';
import { englishAside, headingName, otherNames, termTitle } from './termRules.ts';
import { TermAside, TermName } from './TermName.tsx';
import { TermPicker } from './TermPicker.tsx';
import { SettingsPending } from '../orvantance/SettingsPending.tsx';
import styles from './Terms.module.css';

export interface TermSheetProps {
  /** The term to show; nothing is shown without one. */
  termId: string | null;
  onClose: () => void;
  /** Adds a term to the member's list; rejects with the error when it cannot. */
  onAdd?: (termId: string) => Promise<unknown>;
  /** The ids of the terms already in the member's list. */
  listed?: ReadonlySet<string>;
}

const NONE: ReadonlySet<string> = new Set();

/** One term of the vocabulary, read and edited in a sheet over the screen. */
export function TermSheet({ termId, onClose, onAdd, listed = NONE }: TermSheetProps) {
  return (
    <KeyboardSheet visible={termId !== null} onRequestClose={onClose}>
      {termId !== null ? <TermWalk key={termId} termId={termId} onClose={onClose} onAdd={onAdd} listed={listed} /> : null}
    </KeyboardSheet>
  );
}

interface WalkProps {
  termId: string;
  onClose: () => void;
  onAdd: ((termId: string) => Promise<unknown>) | undefined;
  listed: ReadonlySet<string>;
}

/** The terms walked through from the one the sheet opened on, so "Back up" can return. */
function TermWalk({ termId, ...rest }: WalkProps) {
  const { locale } = useTranslation();
  const [walk, setWalk] = useState<readonly string[]>([termId]);
  const shown = walk[walk.length - 1] ?? termId;
  return (
    <TermView
      // Everything typed or opened belongs to the term shown: another term starts afresh, and
      // an edit's answer for a term no longer shown is dropped with its view.
      key={`${shown}\u0000${locale}`}
      shownId={shown}
      canGoBack={walk.length > 1}
      onMove={(id) => setWalk((previous) => [...previous, id])}
      onBack={() => setWalk((previous) => previous.slice(0, -1))}
      {...rest}
    />
  );
}

type Editor = 'describe' | 'addParent' | 'addBelow' | 'addName' | 'report';

interface ViewProps {
  shownId: string;
  canGoBack: boolean;
  onMove: (termId: string) => void;
  onBack: () => void;
  onClose: () => void;
  onAdd: ((termId: string) => Promise<unknown>) | undefined;
  listed: ReadonlySet<string>;
}

function TermView({ shownId, canGoBack, onMove, onBack, onClose, onAdd, listed }: ViewProps) {
  const { t, locale } = useTranslation();
  const { token, selectedIdentityId } = useSocialSession();
  const guard = useAnswerGuard(token);
  const actions = useKeyedActions();
  const [term, setTerm] = useState<TermDetail | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [editor, setEditor] = useState<Editor | null>(null);
  const [description, setDescription] = useState('');
  const [name, setName] = useState('');
  const [reason, setReason] = useState<ReportReason | null>(null);
  const [details, setDetails] = useState('');
  const [reported, setReported] = useState(false);
  const anyBusy = actions.isBusy();

  const load = async () => {
    if (!token) return;
    const ticket = guard.take();
    try {
      const answer = await fetchTerm({ token, id: shownId, locale });
      if (ticket.apply()) setTerm(answer);
    } catch (error) {
      if (ticket.applicable) setLoadError(errorText(error));
    }
  };

  useEffect(() => {
    void load();
    // The view is remade for every term and locale; a new token loads again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token]);

  /** Runs an edit that answers the term; its answer replaces the term while this view stands. */
  const edit = (key: Editor, send: (token: string) => Promise<TermDetail | void>): Promise<unknown> | undefined => {
    if (!token) return undefined;
    const ticket = guard.take();
    return actions.run(key, async () => {
      const answer = await send(token);
      if (answer && ticket.apply()) {
        setTerm(answer);
        setEditor(null);
      }
    });
  };

  const open = (next: Editor) => {
    setEditor(editor === next ? null : next);
    if (next === 'describe') setDescription(term?.description?.text ?? '');
    if (next === 'addName') setName('');
  };

  const body = (() => {
    if (term === null) {
      return <SettingsPending loadError={loadError} sessionMissing={!token} />;
    }
    const heading = headingName(term.names, locale)?.name ?? '';
    const kind: TermKind = term.kind === 'Interest' ? 'Interest' : 'Skill';
    const names = otherNames(term.names, locale);
    const addControl = (id: string, key: string) =>
      onAdd ? <AddControl listed={listed.has(id)} actions={actions} addKey={key} onAdd={() => onAdd(id)} /> : null;

    return (
      <>
        <div className={styles.line}>
          <OPText variant="heading" role="heading" aria-level={2}>
            {term.memberCount > 0 ? `${heading} (${term.memberCount})` : heading}
          </OPText>
          {addControl(term.id, 'add-self')}
        </div>

        <Section title={t('app.orvantance.terms.description')}>
          <OPText variant="body" tone={term.description ? 'primary' : 'secondary'}>
            {term.description?.text ?? t('app.orvantance.terms.noDescription')}
          </OPText>
          <OPLink label={t('app.orvantance.terms.describe')} onPress={() => open('describe')} />
          {editor === 'describe' ? (
            <div className={styles.stack}>
              {term.description ? (
                <div className={styles.tight}>
                  <OPText variant="eyebrow" tone="secondary">
                    {t('app.orvantance.terms.previousVersion')}
                  </OPText>
                  <OPText variant="body" tone="secondary">
                    {term.description.text}
                  </OPText>
                </div>
              ) : null}
              <OPField
                label={t('app.orvantance.terms.describe')}
                value={description}
                onChangeText={setDescription}
                maxLength={TermLimits.description}
                showCount
                minHeight={96}
                readOnly={anyBusy}
              />
              <OPButton
                label={t('app.talk.save')}
                compact
                loading={actions.isBusy('describe')}
                disabled={anyBusy || description.trim() === '' || !token}
                onPress={() => edit('describe', (tk) => setTermDescription({ token: tk, id: term.id, locale, text: description.trim() }))}
              />
              <FailureText text={actions.errorOf('describe')} />
            </div>
          ) : null}
        </Section>

        <Section title={t('app.orvantance.terms.partOf')}>
          {term.parents.length === 0 ? (
            <OPText variant="body" tone="secondary">
              {t('app.orvantance.terms.nothingAbove')}
            </OPText>
          ) : (
            <div className={styles.chips}>
              {term.parents.map((parent) => (
                <Chip
                  key={parent.id}
                  kind="action"
                  label={parent.memberCount > 0 ? `${inSentence(parent.name)} (${parent.memberCount})` : parent.name}
                  memberLabel={parent.memberCount === 0}
                  onPress={() => onMove(parent.id)}
                />
              ))}
            </div>
          )}
          <OPLink label={t('app.orvantance.terms.addParent')} onPress={() => open('addParent')} />
          {editor === 'addParent' ? (
            <TermPicker
              kind={kind}
              placeholder={t('app.orvantance.terms.searchParent')}
              exclude={new Set([term.id, ...term.parents.map((p) => p.id)])}
              busy={actions.isBusy('addParent')}
              cancelDisabled={anyBusy}
              error={actions.errorOf('addParent')}
              onPick={(parent: TermSummary) => edit('addParent', (tk) => addTermParent({ token: tk, id: term.id, parentId: parent.id, locale }))}
              onCancel={() => setEditor(null)}
            />
          ) : null}
        </Section>

        <Section title={t('app.orvantance.terms.belowThis')}>
          {term.children.length === 0 ? (
            <OPText variant="body" tone="secondary">
              {t('app.orvantance.terms.nothingBelow')}
            </OPText>
          ) : (
            term.children.map((child) => (
              <div key={child.id} className={styles.plainRow}>
                <button type="button" className={styles.row} onClick={() => onMove(child.id)}>
                  <span className={styles.rowMain}>
                    <TermName name={termTitle(child)} count={child.memberCount} />
                    <TermAside parts={[englishAside(child), child.childCount > 0 ? t('app.orvantance.terms.below', { count: child.childCount }) : null]} />
                  </span>
                </button>
                {addControl(child.id, `add-${child.id}`)}
              </div>
            ))
          )}
          <OPLink
            label={t(kind === 'Skill' ? 'app.orvantance.terms.addBelowSkill' : 'app.orvantance.terms.addBelowInterest')}
            onPress={() => open('addBelow')}
          />
          {editor === 'addBelow' ? (
            <TermPicker
              kind={kind}
              placeholder={t('app.orvantance.terms.searchChild', { name: heading })}
              exclude={new Set([term.id, ...term.children.map((c) => c.id)])}
              busy={actions.isBusy('addBelow')}
              cancelDisabled={anyBusy}
              error={actions.errorOf('addBelow')}
              onPick={(child: TermSummary) => edit('addBelow', (tk) => addTermChild({ token: tk, id: term.id, childId: child.id, locale }))}
              onCreate={(typed) =>
                edit('addBelow', async (tk) => {
                  await createTerm({ token: tk, kind, name: typed, locale, parentId: term.id });
                  return fetchTerm({ token: tk, id: term.id, locale });
                })
              }
              onCancel={() => setEditor(null)}
            />
          ) : null}
        </Section>

        <Section title={names.length > 0 ? t('app.orvantance.terms.names') : null}>
          {names.map((n) => (
            <OPText key={n.id} variant="body">
              <MemberText text={n.name} />
            </OPText>
          ))}
          <OPLink label={t('app.orvantance.terms.addName')} onPress={() => open('addName')} />
          {editor === 'addName' ? (
            <div className={styles.stack}>
              <OPField
                label={t('app.orvantance.terms.addName')}
                value={name}
                onChangeText={setName}
                maxLength={TermLimits.name}
                readOnly={anyBusy}
              />
              <OPButton
                label={t('app.talk.save')}
                compact
                loading={actions.isBusy('addName')}
                disabled={anyBusy || name.trim() === '' || !token}
                onPress={() => edit('addName', (tk) => addTermName({ token: tk, id: term.id, locale, name: name.trim() }))}
              />
              <FailureText text={actions.errorOf('addName')} />
            </div>
          ) : null}
        </Section>

        <Section title={null}>
          {reported ? (
            <OPText variant="body" tone="secondary">
              {t('app.orvantance.terms.reportThanks')}
            </OPText>
          ) : (
            <>
              <OPLink label={t('app.orvantance.terms.report')} onPress={() => open('report')} />
              {editor === 'report' ? (
                <div className={styles.stack}>
                  <OPText variant="bodyStrong">{t('app.orvantance.terms.reportQuestion')}</OPText>
                  <div role="radiogroup" aria-label={t('app.orvantance.terms.reportQuestion')}>
                    {REPORT_REASONS.map((r) => (
                      <ChoiceOption key={r} label={reasonLabel(r, t)} selected={reason === r} disabled={anyBusy} onPress={() => setReason(r)} />
                    ))}
                  </div>
                  <OPField
                    label={t('app.orvantance.terms.reportDetails')}
                    value={details}
                    onChangeText={setDetails}
                    maxLength={TermLimits.reportDetails}
                    minHeight={72}
                    readOnly={anyBusy}
                  />
                  <OPButton
                    label={t('app.orvantance.terms.sendReport')}
                    compact
                    loading={actions.isBusy('report')}
                    disabled={anyBusy || reason === null || !token}
                    onPress={() => {
                      if (!token || reason === null) return;
                      const reporter = selectedIdentityId && !isLocalIdentityId(selectedIdentityId) ? selectedIdentityId : null;
                      void actions.run('report', async () => {
                        await reportTerm({ token, id: term.id, reason, details: details.trim(), reporterIdentityId: reporter, locale });
                        setReported(true);
                        setEditor(null);
                      });
                    }}
                  />
                  <FailureText text={actions.errorOf('report')} />
                </div>
              ) : null}
            </>
          )}
        </Section>
      </>
    );
  })();

  return (
    <div className={styles.stack} data-testid="term-sheet">
      {canGoBack ? <OPLink label={t('app.orvantance.terms.walkBack')} onPress={onBack} /> : null}
      {body}
      <OPButton label={t('app.identity.cancel')} variant="secondary" disabled={anyBusy} onPress={onClose} />
    </div>
  );
}

function Section({ title, children }: { title: string | null; children: ReactNode }) {
  return (
    <section className={styles.section}>
      {title ? (
        <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={3}>
          {title}
        </OPText>
      ) : null}
      {children}
    </section>
  );
}

interface AddControlProps {
  listed: boolean;
  actions: KeyedActions;
  addKey: string;
  onAdd: () => Promise<unknown>;
}

/** Adds a term to the member's list from the sheet, or says it is there already. */
function AddControl({ listed, actions, addKey, onAdd }: AddControlProps) {
  const { t } = useTranslation();
  let control: ReactNode;
  if (listed) {
    control = (
      <OPText variant="caption" tone="secondary">
        {t('app.orvantance.terms.alreadyListed')}
      </OPText>
    );
  } else if (actions.isBusy(addKey)) {
    control = <Spinner color={Colors.textSecondary} size="small" />;
  } else {
    control = <OPButton label={t('app.orvantance.terms.addToList')} compact variant="ghost" onPress={() => void actions.run(addKey, onAdd)} />;
  }
  return (
    <div className={styles.tight}>
      {control}
      <FailureText text={actions.errorOf(addKey)} />
    </div>
  );
}
