import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { installFakeStorage } from '../../test/testStorage.ts';
import HelpTopicScreen from './[topic].tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';

beforeEach(() => {
  installFakeStorage();
});

function renderAt(path: string) {
  const router = createTestRouter(
    [
      { path: '/help/:topic', Component: HelpTopicScreen },
      { path: '/', Component: () => <p>home</p> },
    ],
    { initialEntries: [path] },
  );
  render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
  return router;
}

describe('help page', () => {
  it('reads a topic: its title, then its blocks, the headings opening their sections', async () => {
    renderAt('/help/orvantance');
    await screen.findByRole('heading', { name: 'How orvantance works' });
    const texts = Array.from(document.querySelectorAll('span')).map((node) => node.textContent ?? '');
    const trigger = texts.indexOf('The trigger');
    expect(trigger).toBeGreaterThan(0);
    expect(texts[trigger + 1]).toMatch(/^The trigger is how strong/);
  });

  it('shows nothing to read for an unknown topic, but a way back', async () => {
    const router = renderAt('/help/constructor');
    const back = await screen.findByRole('button', { name: 'Back' });
    expect(screen.queryByRole('heading')).toBeNull();
    fireEvent.click(back);
    await waitFor(() => expect(router.state.location.pathname).toBe('/'));
  });
});
