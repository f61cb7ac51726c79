import { health } from './health.ts';
import type { Resource } from './resource.ts';

export const resources: readonly Resource[] = [health];
