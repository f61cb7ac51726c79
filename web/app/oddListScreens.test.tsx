import { vi } from 'vitest';
import { describeOddScreens } from '../test/oddScreens.tsx';
import { LIST_SCREENS, STORE_ANSWERS } from '../test/oddScreenCases.tsx';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
vi.setConfig({ testTimeout: 60_000 });

describeOddScreens(backend, LIST_SCREENS, STORE_ANSWERS);
