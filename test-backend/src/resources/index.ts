import { barcodes } from './barcodes.ts';
import { circleRecords } from './circleRecords.ts';
import { circles } from './circles.ts';
import { connections } from './connections.ts';
import { echo } from './echo.ts';
import { health } from './health.ts';
import { identities } from './identities.ts';
import { links } from './links.ts';
import { matches } from './matches.ts';
import { notifications } from './notifications.ts';
import { orvantance } from './orvantance.ts';
import { players } from './players.ts';
import type { Resource } from './resource.ts';
import { scopeTerms } from './scopeTerms.ts';
import { sessions } from './sessions.ts';
import { standing } from './standing.ts';
import { talk } from './talk.ts';
import { terms } from './terms.ts';

export const resources: readonly Resource[] = [health, players, echo, sessions, identities, standing, notifications, links, circles, connections, circleRecords, barcodes, talk, orvantance, terms, scopeTerms,
  // Last: its `/orvantance/:id` would otherwise stand for every named matching route.
  matches];
