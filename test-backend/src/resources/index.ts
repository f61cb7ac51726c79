import { echo } from './echo.ts';
import { health } from './health.ts';
import { identities } from './identities.ts';
import { players } from './players.ts';
import type { Resource } from './resource.ts';
import { sessions } from './sessions.ts';

export const resources: readonly Resource[] = [health, players, echo, sessions, identities];
