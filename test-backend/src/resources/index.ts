import { account } from './account.ts';
import { barcodes } from './barcodes.ts';
import { circleRecords } from './circleRecords.ts';
import { circles } from './circles.ts';
import { connections } from './connections.ts';
import { echo } from './echo.ts';
import { health } from './health.ts';
import { identities } from './identities.ts';
import { introductions } from './introductions.ts';
import { links } from './links.ts';
import { maps } from './maps.ts';
import { matches } from './matches.ts';
import { notifications } from './notifications.ts';
import { orvantance } from './orvantance.ts';
import { places } from './places.ts';
import { players } from './players.ts';
import { presence } from './presence.ts';
import { proximity } from './proximity.ts';
import { recovery } from './recovery.ts';
import type { Resource } from './resource.ts';
import { scopeTerms } from './scopeTerms.ts';
import { sessions } from './sessions.ts';
import { standing } from './standing.ts';
import { talk } from './talk.ts';
import { terms } from './terms.ts';
import { verification } from './verification.ts';

export const resources: readonly Resource[] = [health, players, echo, sessions, identities, standing, notifications, links, circles, connections, circleRecords, barcodes, talk, account, places, recovery, verification, orvantance, terms, scopeTerms, presence, proximity, maps,
  introductions,
  // Last: its `/orvantance/:id` would otherwise stand for every named matching route.
  matches];
