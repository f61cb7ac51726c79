// Prints the failed tests of a Vitest JSON report, each with its error up to its first few
// stack frames: what a failure saw (the end-to-end suites put it into the error) stays in
// the log of a run that keeps nothing else.
//
//   node scripts/report-failures.mjs <report.json> [max lines per failure]
import { readFileSync } from 'node:fs';

const [file, maxArg] = process.argv.slice(2);
const maxLines = Number(maxArg ?? 120);
const report = JSON.parse(readFileSync(file, 'utf8'));
// eslint-disable-next-line no-control-regex
const plain = (text) => String(text).replace(/\u001b\[[0-9;]*m/g, '');
const cwd = `${process.cwd()}/`;

function print(title, text) {
  const lines = plain(text).split('\n');
  const kept = [];
  let frames = 0;
  for (const line of lines) {
    if (/^\s+at /.test(line) && (frames += 1) > 3) break;
    kept.push(line);
  }
  console.log(`--- FAIL ${title}`);
  for (const line of kept.slice(0, maxLines)) console.log(`    ${line}`);
  if (kept.length > maxLines) console.log(`    (${kept.length - maxLines} more lines)`);
}

for (const suite of report.testResults ?? []) {
  const name = String(suite.name ?? '').replace(cwd, '');
  const failed = (suite.assertionResults ?? []).filter((test) => test.status === 'failed');
  for (const test of failed) print(`${name} > ${test.fullName}`, (test.failureMessages ?? []).join('\n'));
  // A file that failed outside its tests (an import or a hook).
  if (failed.length === 0 && suite.status === 'failed') print(name, suite.message || 'failed outside its tests');
}
