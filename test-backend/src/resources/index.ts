import { echo } from './echo.ts';
import { health } from './health.ts';
import { players } from './players.ts';
import type { Resource } from './resource.ts';

export const resources: readonly Resource[] = [health, players, echo];
