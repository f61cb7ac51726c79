import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';
import { loadEnglish } from '../i18n/tables.ts';

// Without Vitest globals Testing Library cannot register its own clean-up.
afterEach(() => {
  cleanup();
});

// Screens rendered on their own in tests skip the route that fetches the full English table.
await loadEnglish();
