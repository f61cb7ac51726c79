// Where the first bundle's bytes go: builds the web client into a scratch folder and
// prints, for each chunk whose name contains the filter (default: the entry, "index"),
// its brotli size and its largest packages and modules (rendered, before minifying).
// Usage: node bench/entry_modules.mjs [filter]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
import { build } from 'vite';

const webDir = fileURLToPath(new URL('../web/', import.meta.url));
const filter = process.argv[2] ?? 'index';
const out = mkdtempSync(join(tmpdir(), 'op-entry-modules-'));
const brotli = (text) => brotliCompressSync(Buffer.from(text), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
const short = (id) => id.replace(/.*node_modules\//, 'nm/').replace(webDir, '');

const chunks = [];
try {
  await build({
    root: webDir,
    configFile: join(webDir, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: out, emptyOutDir: true },
    plugins: [
      {
        name: 'entry-modules',
        generateBundle(_options, bundle) {
          for (const [name, chunk] of Object.entries(bundle)) {
            if (chunk.type !== 'chunk' || !name.includes(filter)) continue;
            const modules = Object.entries(chunk.modules)
              .map(([id, m]) => [m.renderedLength, short(id)])
              .sort((a, b) => b[0] - a[0]);
            chunks.push({ name, raw: chunk.code.length, br: brotli(chunk.code), imports: chunk.imports, modules });
          }
        },
      },
    ],
  });
} finally {
  rmSync(out, { recursive: true, force: true });
}

// A package's modules (or a source folder's) as one line.
const groupOf = (id) => (id.startsWith('nm/') ? id.split('/').slice(0, id.startsWith('nm/@') ? 3 : 2) : id.split('/').slice(0, 2)).join('/');
for (const chunk of chunks) {
  console.log(`== ${chunk.name} raw=${chunk.raw} brotli=${chunk.br} imports=${chunk.imports.join(',')}`);
  const groups = new Map();
  for (const [length, id] of chunk.modules) groups.set(groupOf(id), (groups.get(groupOf(id)) ?? 0) + length);
  for (const [group, length] of [...groups].sort((a, b) => b[1] - a[1]).slice(0, 40)) console.log(String(length).padStart(8), group);
  console.log('-- largest modules');
  for (const [length, id] of chunk.modules.slice(0, Number(process.env.MODULES ?? 60))) console.log(String(length).padStart(8), id);
}
