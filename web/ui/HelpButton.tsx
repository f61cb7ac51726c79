import { useNavigate } from 'react-router';
import { apiPath } from '../api/paths.ts';
import { HelpIcon } from './icons/icons.tsx';
import { IconButton } from './IconButton.tsx';
import { useKitLocale } from './locale.ts';

export interface HelpButtonProps {
  topic: string;
  size?: number;
}

export function HelpButton({ topic, size = 24 }: HelpButtonProps) {
  const { t } = useKitLocale();
  const navigate = useNavigate();
  return (
    <IconButton
      icon={<HelpIcon size={size} />}
      label={t('app.help.label')}
      onPress={() => void navigate(apiPath`/help/${topic}`)}
    />
  );
}
