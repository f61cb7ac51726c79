// @vitest-environment node
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { importsOf, layerFaults, layerOf, readArrows, type Arrow } from './importLayers.ts';

const WEB = dirname(dirname(fileURLToPath(import.meta.url)));

// Imports that work under way elsewhere removes, as `importer -> imported` where the imported
// side may be a folder (ending in `/`) for everything under it. They are left out of the graph
// before it is checked, and each must still be there. The list is meant to be empty.
const PENDING: readonly string[] = [
  // The kit's failure line, on its way into web/ui, replaces the terms area's own here (terms
  // builds on orvantance, not the other way round).
  'orvantance/MatchScreen.tsx -> terms/ErrorLine.tsx',
];

const waiting = (entry: string) => (arrow: Arrow) => {
  const [from, to = ''] = entry.split(' -> ');
  return arrow.from === from && (to.endsWith('/') ? arrow.to.startsWith(to) : arrow.to === to);
};

describe("the web client's imports", () => {
  const arrows = readArrows(WEB);

  it('point down the layers, and no two areas lean on each other', () => {
    expect(layerFaults(arrows.filter((arrow) => !PENDING.some((entry) => waiting(entry)(arrow))))).toEqual([]);
  });

  it('still hold every import that is waiting to be removed', () => {
    expect(PENDING.filter((entry) => !arrows.some(waiting(entry)))).toEqual([]);
  });
});

describe('layerFaults', () => {
  it.each<[ReadonlyArray<readonly [string, string]>, string[]]>([
    [[['api/request.ts', 'state/standing.ts']], ['api/request.ts -> state/standing.ts: api imports state']],
    [[['ui/Chips.tsx', 'api/identities.ts']], ['ui/Chips.tsx -> api/identities.ts: kit imports api']],
    [[['state/presence.tsx', 'presence/geolocation.ts']], ['state/presence.tsx -> presence/geolocation.ts: state imports area']],
    [[['talk/ChatView.tsx', 'app/talk/index.tsx']], ['talk/ChatView.tsx -> app/talk/index.tsx: area imports routes']],
    [[['widgets/Box.tsx', 'ui/index.ts']], ['widgets: a folder of no layer']],
    [
      [
        ['codes/scan.ts', 'identity/Chips.tsx'],
        ['identity/Share.tsx', 'codes/QrBox.tsx'],
      ],
      ['areas in a cycle: codes, identity (codes/scan.ts -> identity/Chips.tsx; identity/Share.tsx -> codes/QrBox.tsx)'],
    ],
    [
      [
        ['ui/avatar.ts', 'api/config.ts'],
        ['state/session.tsx', 'organism/index.ts'],
        ['proximity/peers.ts', 'codes/verify.ts'],
        ['app/nearby.tsx', 'presence/presence.tsx'],
        ['state/auth.tsx', 'platform/storage.ts'],
        ['scripts/pageShell.ts', 'routing/startFiles.ts'],
      ],
      [],
    ],
  ])('%j', (pairs, faults) => {
    expect(layerFaults(pairs.map(([from, to]) => ({ from, to })))).toEqual(faults);
  });

  it('places a build setting of web/api in the base layer', () => {
    expect([layerOf('api/config.ts'), layerOf('api/request.ts'), layerOf('main.tsx')]).toEqual(['base', 'api', 'routes']);
  });
});

describe('importsOf', () => {
  it('reads static, type-only, re-exported, dynamic and glob imports, and only relative ones', () => {
    const source = [
      "import { a } from './a.ts';",
      "import type { B } from '../b.ts';",
      "export { c } from './c.ts';",
      "import './d.module.css';",
      "const e = () => import('../e/e.ts');",
      "const f = import.meta.glob<Module>(['../app/**/*.tsx', '!../app/_layout.tsx']);",
      "import { useState } from 'react';",
      "// import { g } from './g.ts';",
      "const text = \"import { h } from './h.ts'\";",
    ].join('\n');
    expect(importsOf(source)).toEqual(['./a.ts', '../b.ts', './c.ts', './d.module.css', '../e/e.ts', '../app/']);
  });
});
