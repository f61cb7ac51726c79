// @vitest-environment node
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { importsOf, layerFaults, layerOf, readArrows, styleImportsOf } from './importLayers.ts';

const WEB = dirname(dirname(fileURLToPath(import.meta.url)));

describe("the web client's imports", () => {
  const arrows = readArrows(WEB);

  it('point down the layers, and no two areas lean on each other', () => {
    expect(layerFaults(arrows)).toEqual([]);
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

  it('places the build settings, the path-segment helper and its error of web/api in the base layer', () => {
    expect(['api/config.ts', 'api/paths.ts', 'api/apiError.ts', 'api/request.ts', 'main.tsx'].map(layerOf)).toEqual(['base', 'base', 'base', 'api', 'routes']);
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

describe('styleImportsOf', () => {
  it('reads the sheets a style sheet composes from or imports, and only relative ones', () => {
    const source = [
      ".card { composes: card from '../terms/Terms.module.css'; gap: 8px; }",
      '.row {',
      '  composes: row line from "./Rows.module.css";',
      '}',
      ".plain { composes: base; }",
      "@import './theme.css';",
      "@import url('../ui/tokens.css');",
      "@import 'package/sheet.css';",
      "/* .old { composes: x from '../talk/Old.module.css'; } */",
    ].join('\n');
    expect(styleImportsOf(source)).toEqual(['../terms/Terms.module.css', './Rows.module.css', './theme.css', '../ui/tokens.css']);
  });
});
