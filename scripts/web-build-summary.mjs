// One line about the exported web client, in place of the bundler's list of every file (which
// the build keeps in its log): how many files, how large, and what the first screen loads
// before it shows, in brotli bytes as the asset table packs them.
// Usage: node scripts/web-build-summary.mjs <export folder> <log file>
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants } from 'node:zlib';

const [dir = 'web-build', log = 'the build log'] = process.argv.slice(2);

const files = readdirSync(dir, { recursive: true, withFileTypes: true }).filter((entry) => entry.isFile());
const bytes = files.reduce((sum, entry) => sum + statSync(join(entry.parentPath, entry.name)).size, 0);

// The page names every script and style sheet of the first screen: the entry, its preloads
// and the start screens' own chunks (the fonts have a budget of their own).
const page = readFileSync(join(dir, 'index.html'), 'utf8');
const code = new Set([...page.matchAll(/(?:src|href)="\/([^"]+\.(?:js|css))"/g)].map((match) => match[1]));
const firstScreen = [...code].reduce(
  (sum, path) => sum + brotliCompressSync(readFileSync(join(dir, path)), { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  0,
);

console.log(
  `web client: ${files.length} files, ${(bytes / 1e6).toFixed(1)} MB; the first screen loads ${firstScreen.toLocaleString('en')} bytes of scripts and style sheets (brotli); every file is listed in ${log}`,
);
