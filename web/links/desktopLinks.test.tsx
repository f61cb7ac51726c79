import { act, render, waitFor } from '@testing-library/react';
import { Outlet } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installBridge, installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import { useTabLinkRouting } from '../tabs/useTabLinkRouting.ts';
import { DEEP_LINK_EVENT } from './desktopLinks.ts';
import type { LinkMemory } from './linkMemory.ts';
import type { useDesktopLinkOpening } from './useDesktopLinkOpening.ts';
import { PENDING_LINK_KEY } from './pendingLink.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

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
  const opening = await import('./useDesktopLinkOpening.ts');
  const keepDesktopLinks = () => removals.push(desktop.keepDesktopLinks());
  return {
    keepDesktopLinks,
    useTabLinkRouting: routing.useTabLinkRouting as typeof useTabLinkRouting,
    useDesktopLinkOpening: opening.useDesktopLinkOpening as typeof useDesktopLinkOpening,
  };
}

type PageModules = Awaited<ReturnType<typeof pageModules>>;

/**
 * The app's link routing over a memory router: the root's opener (while `signedIn`) around
 * the signed-in tab layout at `/` and screens outside it. Gives the addresses it opened.
 */
function mountApp(
  modules: Pick<PageModules, 'useTabLinkRouting'> & Partial<PageModules>,
  { memory = { last: null } as LinkMemory, signedIn = true, at = '/' } = {},
) {
  function Root() {
    modules.useDesktopLinkOpening?.(signedIn, memory);
    return <Outlet />;
  }
  function Tabs() {
    modules.useTabLinkRouting(memory);
    return null;
  }
  const router = createTestRouter(
    [
      {
        path: '/',
        Component: Root,
        children: [
          { index: true, Component: Tabs },
          { path: 'join/:token', Component: () => null },
          { path: 'circle/:id', Component: () => null },
          { path: 'connection/:id', Component: () => null },
        ],
      },
    ],
    { initialEntries: [at] },
  );
  const opened: string[] = [];
  router.subscribe((state) => opened.push(state.location.pathname));
  const view = render(<TestRouterProvider router={router} />);
  return { router, opened, view };
}

describe('desktop links', () => {
  it('keeps a link that arrives while nobody is signed in as the pending link', async () => {
    installBridge();
    const modules = await pageModules();
    modules.keepDesktopLinks();
    const { opened } = mountApp(modules, { signedIn: false, at: '/connection/c1' });
    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(storage.getItem(PENDING_LINK_KEY)).toBe(FIRST));
    // Neither a link without an invitation nor a detail that is not text replaces it.
    deliver('orvantancepellit://settings');
    deliver({ link: `orvantancepellit://join/${SECOND}` });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(FIRST);
    expect(opened).toEqual([]);
  });

  it('listens outside the desktop shell to nothing', async () => {
    const modules = await pageModules();
    modules.keepDesktopLinks();
    const { opened } = mountApp(modules);
    deliver(`orvantancepellit://join/${FIRST}`);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
    expect(opened).toEqual([]);
  });

  it('opens every invitation handed over while the tabs are shown, and stores nothing then', async () => {
    installBridge();
    const modules = await pageModules();
    modules.keepDesktopLinks();
    const { router, opened } = mountApp(modules);
    const backToTabs = () => act(() => router.navigate('/'));

    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(opened).toEqual([`/join/${FIRST}`]));
    // Handed over again while on screen: the invitation stays, with no second entry to go back through.
    deliver(`orvantancepellit://join/${FIRST}`);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(opened).toEqual([`/join/${FIRST}`]);
    // Let go ("Not now") and clicked again: the member asks for it once more.
    await backToTabs();
    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(opened).toEqual([`/join/${FIRST}`, '/', `/join/${FIRST}`]));
    await backToTabs();
    deliver('orvantancepellit://join/short');
    deliver(`orvantancepellit://join/${SECOND}`);
    await waitFor(() => expect(opened).toContain(`/join/${SECOND}`));
    expect(opened.filter((path) => path === `/join/${FIRST}`)).toHaveLength(2);
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
  });

  it.each([
    ['a screen outside the tabs', '/connection/c1'],
    ['another invitation', `/join/${SECOND}`],
  ])('opens the invitation at once while signed in on %s, and keeps nothing pending', async (_label, at) => {
    installBridge();
    const modules = await pageModules();
    modules.keepDesktopLinks();
    const { router } = mountApp(modules, { at });
    deliver(`orvantancepellit://join/${FIRST}`);
    await waitFor(() => expect(router.state.location.pathname).toBe(`/join/${FIRST}`));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
    // Back where the member was: the link does not open again.
    await act(() => router.navigate(-1));
    expect(router.state.location.pathname).toBe(at);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(router.state.location.pathname).toBe(at);
  });

  it('opens the stored pending link when the tabs mount, and not again after coming back', async () => {
    storage.setItem(PENDING_LINK_KEY, FIRST);
    const modules = await pageModules();
    const memory = { last: null };
    const first = mountApp(modules, { memory });
    await waitFor(() => expect(first.opened).toEqual([`/join/${FIRST}`]));
    first.view.unmount();
    const second = mountApp(modules, { memory });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(second.opened).toEqual([]);
  });

  it('ignores a stored pending link that is no join token', async () => {
    storage.setItem(PENDING_LINK_KEY, '../../api/mobile/account');
    const modules = await pageModules();
    const { opened } = mountApp(modules);
    await new Promise((resolve) => setTimeout(resolve, 10));
    expect(opened).toEqual([]);
  });
});
