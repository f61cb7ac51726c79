import { cleanup, configure } from '@testing-library/react';
import { afterEach } from 'vitest';
import { loadEnglish } from '../i18n/tables.ts';

// Without Vitest globals Testing Library cannot register its own clean-up.
afterEach(() => {
  cleanup();
});

// Screens and stores talk to a real test backend: on a busy machine (the whole suite runs in
// parallel) an answer can take longer than the library's one second without anything being wrong.
configure({ asyncUtilTimeout: 5_000 });

// Screens rendered on their own in tests skip the route that fetches the full English table.
await loadEnglish();
