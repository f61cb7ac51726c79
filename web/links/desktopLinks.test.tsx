import { act, render, waitFor } from '@testing-library/react';
import { createMemoryRouter, RouterProvider } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge, installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import { useTabLinkRouting, type LinkMemory } from '../tabs/useTabLinkRouting.ts';
import { DEEP_LINK_EVENT } from './desktopLinks.ts';
import { PENDING_LINK_KEY } from './pendingLink.ts';

const FIRST = 'First_Invitation_Token';
const SECOND = 'Second-Invitation-Token';

let storage: FakeStorage;
const removals: Array<() => void> = [];

beforeEach(() => {
  vi.resetModules();
  storage = installFakeStorage();
});
afterEach(() => {
  removals.splice(0).forEach((remove) => remove());
  vi.unstubAllGlobals();
});

function deliver(detail: unknown): void {
  act(() => {
    window.dispatchEvent(new CustomEvent(DEEP_LINK_EVENT, { detail }));
  });
}

// The page's own modules, loaded afresh per test: the keeper installs once per page.
async function pageModules() {
  const desktop = await import('./desktopLinks.ts');
  const routing = await import('../tabs/useTabLinkRouting.ts');
  const keepDesktopLinks = () => removals.push(desktop.keepDesktopLinks());
  return { keepDesktopLinks, useTabLinkRouting: routing.useTabLinkRouting as typeof useTabLinkRouting };
}

/** The signed-in tab layout's link routing over a memory router; gives the addresses it opened. */
function mountTabs(routing: typeof useTabLinkRouting, memory: LinkMemory = { last: null }) {
  function Tabs() {
    routing(memory);
    return null;
  }
  const router = createMemoryRouter(
    [
      { path: '/', Component: Tabs },
      { path: '/join/:token', Component: () => null },
      { path: '/circle/:id', Component: () => null },
    ],
    { initialEntries: ['/'] },
  );
  const opened: string[] = [];
  router.subscribe((state) => opened.push(state.location.pathname));
  const view = render(<RouterProvider router={router} />);
  return { router, opened, view };
}

describe('desktop links', () => {
  it('keeps a link that arrives while the tabs are not shown as the pending link', async () => {
    installBridge();
    const { keepDesktopLinks } = await pageModules();
    keepDesktopLinks();
    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(storage.getItem(PENDING_LINK_KEY)).toBe(FIRST));
    // Neither a link without an invitation nor a detail that is not text replaces it.
    deliver('orvantancepellit://settings');
    deliver({ link: `orvantancepellit://join/${SECOND}` });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(FIRST);
  });

  it('listens outside the desktop shell to nothing', async () => {
    const { keepDesktopLinks, useTabLinkRouting: routing } = await pageModules();
    keepDesktopLinks();
    const { opened } = mountTabs(routing);
    deliver(`orvantancepellit://join/${FIRST}`);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
    expect(opened).toEqual([]);
  });

  it('opens each new invitation once while the tabs are shown, and stores nothing then', async () => {
    installBridge();
    const { keepDesktopLinks, useTabLinkRouting: routing } = await pageModules();
    keepDesktopLinks();
    const { router, opened } = mountTabs(routing);
    const backToTabs = () => act(() => router.navigate('/'));

    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(opened).toContain(`/join/${FIRST}`));
    await backToTabs();
    deliver(`orvantancepellit://join/${FIRST}`);
    deliver('orvantancepellit://join/short');
    deliver(`orvantancepellit://join/${SECOND}`);
    await waitFor(() => expect(opened).toContain(`/join/${SECOND}`));
    expect(opened.filter((path) => path === `/join/${FIRST}`)).toHaveLength(1);
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
  });

  it('opens the stored pending link when the tabs mount, and not again after coming back', async () => {
    storage.setItem(PENDING_LINK_KEY, FIRST);
    const { useTabLinkRouting: routing } = await pageModules();
    const memory = { last: null };
    const first = mountTabs(routing, memory);
    await waitFor(() => expect(first.opened).toEqual([`/join/${FIRST}`]));
    first.view.unmount();
    const second = mountTabs(routing, memory);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(second.opened).toEqual([]);
  });

  it('ignores a stored pending link that is no join token', async () => {
    storage.setItem(PENDING_LINK_KEY, '../../api/mobile/account');
    const { useTabLinkRouting: routing } = await pageModules();
    const { opened } = mountTabs(routing);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(opened).toEqual([]);
  });
});
