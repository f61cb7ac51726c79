import { useState } from 'react';
import { useTranslation } from '../../i18n/index.ts';
import type { Identity } from '../../state/identityState.ts';
import { Card, FailureText, OPButton, OPField, Spacing } from '../../ui/index.ts';

const NAME_MIN = 2;
const NAME_MAX = 40;

interface Props {
  identity: Identity;
  running: string | null;
  error: string | null;
  /** Resolves true when the rename went through. */
  onRename(name: string): Promise<boolean>;
}

/** The owned identity's name; a verified identity keeps the name it was verified with. */
export function NameCard({ identity, running, error, onRename }: Props) {
  const { t } = useTranslation();
  // The name the identity had when the screen opened; a later sync does not overwrite typing.
  const [name, setName] = useState(identity.name);
  const [saved, setSaved] = useState(false);
  const verified = identity.isVerified === true;
  const trimmed = name.trim();
  const ready = trimmed.length >= NAME_MIN && trimmed !== identity.name && running === null && !verified;

  const save = async () => {
    if (!ready) return;
    if (await onRename(trimmed)) setSaved(true);
  };

  return (
    <Card gap={Spacing.two}>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          void save();
        }}
      >
        <OPField
          label={t('app.identity.name')}
          value={name}
          onChangeText={(text) => {
            setName(text);
            setSaved(false);
          }}
          autoCapitalize="words"
          autoCorrect="off"
          maxLength={NAME_MAX}
          readOnly={verified || running !== null}
          enterKeyHint="done"
        />
      </form>
      <OPButton
        variant="secondary"
        label={saved ? t('app.identity.saved') : t('app.identity.saveName')}
        loading={running === 'name'}
        disabled={!ready}
        onPress={() => void save()}
      />
      <FailureText text={error} />
    </Card>
  );
}
