import { useState } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { failure } from '../organism/haptics.ts';
import { useIdentity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { Card, FailureText, OPButton, OPField, Spacing } from '../ui/index.ts';
import { identityFailureText } from './identityFailureText.ts';

const NAME_MIN = 2;

/** "Add identity", and once pressed the card that names and creates one. */
export function AddIdentity() {
  const { t } = useTranslation();
  const { addIdentity } = useIdentity();
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const actions = useKeyedActions({ errorText: (reason) => identityFailureText(reason, t('errors.generic')), onFailed: failure });
  const creating = actions.isBusy();
  const ready = name.trim().length >= NAME_MIN && !creating;

  const create = async () => {
    if (!ready) return;
    if ((await actions.run('create', () => addIdentity(name))).ok) {
      setName('');
      setOpen(false);
    }
  };
  const cancel = () => {
    setName('');
    actions.clearError('create');
    setOpen(false);
  };

  if (!open) return <OPButton variant="secondary" label={t('app.identity.addIdentity')} onPress={() => setOpen(true)} />;
  return (
    <Card gap={Spacing.three}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void create();
        }}
      >
        <OPField
          aria-label={t('app.identity.namePlaceholder')}
          placeholder={t('app.identity.namePlaceholder')}
          value={name}
          onChangeText={setName}
          autoCapitalize="words"
          autoCorrect="off"
          enterKeyHint="go"
          autoFocus
          inline
        />
      </form>
      <FailureText text={actions.errorOf('create')} />
      <OPButton label={t('app.identity.create')} loading={creating} disabled={!ready} onPress={() => void create()} />
      <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={creating} onPress={cancel} />
    </Card>
  );
}
