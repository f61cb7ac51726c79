#!/usr/bin/env bash
# Runs every suite (CTest, the web client's and test backend's unit tests, the
# end-to-end tests in Chromium and in the real shell) and ends with one
# summary line. Exits non-zero when any test failed or a suite did not run.
set -uo pipefail
cd "$(dirname "$0")/.."

results=build/test-results
rm -rf "$results"
mkdir -p "$results"
export NO_AT_BRIDGE=1

passed=0
failed=0
skipped=0
broken=()

# The failed tests of a Vitest report with what they saw; the run's log is all a CI keeps.
report_failures() {  # json report, log
  node scripts/report-failures.mjs "$1" 2>/dev/null || tail -n 80 "$2"
}

add_vitest() {  # suite name, json report
  local counts
  if counts=$(node -e '
      const r = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
      // A failed test counts once; a file that failed without a failed test of its own (it
      // did not load, or a hook failed) counts as one more. Vitest also counts every describe
      // block around a failed test as a failed suite, which would count one failure thrice.
      const files = (r.testResults || []).filter((f) => f.status === "failed" &&
        !(f.assertionResults || []).some((a) => a.status === "failed")).length;
      console.log(r.numPassedTests, r.numFailedTests + files,
                  (r.numPendingTests || 0) + (r.numTodoTests || 0));
    ' "$2" 2>/dev/null); then
    read -r p f s <<<"$counts"
    passed=$((passed + p)); failed=$((failed + f)); skipped=$((skipped + s))
    echo "$1: $p passed, $f failed"
  else
    broken+=("$1")
  fi
}

echo "== C++ (CTest)"
ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee "$results/ctest.log" | grep -E "tests passed|tests failed|\*\*\*Failed|Timeout|Not Run" || true
# Each failed test's own output (ctest prints it after the test's status line).
awk '/Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception|Not Run)/ { shown = 0; on = 1; print "--- " $0; next }
     /^ *[0-9]+\/[0-9]+ Test +#|^[0-9]+% tests passed/ { on = 0 }
     on && !/^ +Start +[0-9]+: / && shown < 80 { print "    " $0; shown++ }' "$results/ctest.log"
if line=$(grep -E "tests passed, [0-9]+ tests failed out of [0-9]+" "$results/ctest.log"); then
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  f=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
  # The display-only loop tests skip in the plain run and run again under xvfb-run.
  s=$(grep -c "(Skipped)" "$results/ctest.log" || true)
  passed=$((passed + total - f - s)); failed=$((failed + f)); skipped=$((skipped + s))
else
  broken+=("ctest")
fi

echo "== Web client and test backend (Vitest)"
npm run --silent test:unit -- --reporter=dot --reporter=json --outputFile="$PWD/$results/unit.json" \
  >"$results/unit.log" 2>&1 || report_failures "$results/unit.json" "$results/unit.log"
add_vitest "unit" "$results/unit.json"

echo "== End-to-end (Chromium and the shell under Xvfb)"
npm run --silent e2e:run -- --reporter=dot --reporter=json --outputFile="$PWD/$results/e2e.json" \
  >"$results/e2e.log" 2>&1 || report_failures "$results/e2e.json" "$results/e2e.log"
add_vitest "e2e" "$results/e2e.json"

for b in "${broken[@]}"; do echo "suite did not report: $b"; done
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
