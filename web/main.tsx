import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { UNSAFE_createBrowserHistory as createBrowserHistory } from 'react-router';
import * as rootLayout from './app/_layout.tsx';
import { keepDesktopLinks } from './links/desktopLinks.ts';
import { appRoutes } from './routing/appRoutes.ts';
import { AppRouter } from './routing/AppRouter.tsx';
import { guardHistory } from './routing/guardedHistory.ts';
import { preloadMatched } from './routing/lazyScreen.ts';
import { routeOfPageFile } from './routing/pageFileAddress.ts';
import { loadMemberStores } from './routing/memberStoresLoader.ts';
import { loadFonts } from './routing/start.ts';
import { keptSignIn, startAddress } from './routing/startAddress.ts';

// The client runs only as the window's own page. In a frame (a framed backend page that sent
// itself here) it would be a second client acting for the signed-in member inside that box:
// reporting positions, opening sessions, taking presses.
const framed = window.self !== window.top;

async function startClient(): Promise<void> {
  // Before anything renders: a link the shell hands over while the page is still starting
  // is kept for the signed-in tabs instead of being lost.
  keepDesktopLinks();
  // The faces are decoded while the router and the first screen's chunks get ready; the root
  // layout's gate waits for this same load.
  void loadFonts();

  const container = document.getElementById('root');
  if (!container) throw new Error('page shell has no #root');

  // The shell opens its start page by file name; the router knows it by its route.
  const route = routeOfPageFile(window.location.pathname);
  if (route !== null) window.history.replaceState(window.history.state, '', `${route}${window.location.search}${window.location.hash}`);
  const kept = await keptSignIn();
  const start = startAddress(window.location.pathname, kept);
  if (start !== null) window.history.replaceState(window.history.state, '', start);
  // A kept member is most likely still signed in: their stores load while the start renews the sign-in.
  if (kept === 'member') void loadMemberStores().catch(() => undefined);

  const history = guardHistory(createBrowserHistory({ window, v5Compat: true }));
  const routes = appRoutes(rootLayout);
  // The first address's screens are in before the first render: the router then starts on
  // them, not on a blank fallback that it leaves again a moment later (the page's own blank
  // view stays until then).
  await preloadMatched(routes, history.location);

  createRoot(container).render(
    <StrictMode>
      <AppRouter history={history} routes={routes} />
    </StrictMode>,
  );
}

if (!framed) void startClient();
