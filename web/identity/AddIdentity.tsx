import { useState } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { failure } from '../organism/haptics.ts';
import { useIdentity } from '../state/identity.tsx';
import { Card, FailureText, OPButton, OPField, Spacing } from '../ui/index.ts';
import { identityErrorText } from './identityErrors.ts';

const NAME_MIN = 2;

/** "Add identity", and once pressed the card that names and creates one. */
export function AddIdentity() {
  const { t } = useTranslation();
  const { addIdentity } = useIdentity();
  const [open, setOpen] = useState(false);
  const [name, setName] = useState('');
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const ready = name.trim().length >= NAME_MIN && !creating;

  const create = async () => {
    if (!ready) return;
    setError(null);
    setCreating(true);
    try {
      await addIdentity(name);
      setName('');
      setOpen(false);
    } catch (reason) {
      failure();
      setError(identityErrorText(reason, t('errors.generic')));
    } finally {
      setCreating(false);
    }
  };
  const cancel = () => {
    setName('');
    setError(null);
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
      <FailureText text={error} />
      <OPButton label={t('app.identity.create')} loading={creating} disabled={!ready} onPress={() => void create()} />
      <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={creating} onPress={cancel} />
    </Card>
  );
}
