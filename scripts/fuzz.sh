#!/usr/bin/env bash
# Fuzzing, one "fuzz-<target>-execs: N" line per target: the libFuzzer targets (with
# AddressSanitizer and UBSan, built with clang into build-fuzz/) and the signed-code
# property harness. FUZZ_RUNS sets the executions per target (10 million by default).
# A crash leaves its input in build-fuzz/crashes/; replay it with the target's binary.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-10000000}
out=build-fuzz

cmake -S fuzz -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$out" -- --quiet
mkdir -p "$out/crashes"

for target in handover_decode deep_link_url asset_path; do
  # The seeds stay as they are; what the fuzzer learns goes to a scratch corpus.
  corpus="$out/corpus/$target"
  mkdir -p "$corpus"
  cp fuzz/seeds/"$target"/* "$corpus"/
  log="$out/$target.log"
  if ! "$out/fuzz_$target" -runs="$runs" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$out/crashes/$target-" "$corpus" >"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "fuzz-$target: failed (input in $out/crashes/)" >&2
    exit 1
  fi
  echo "fuzz-$target-execs: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
done
npx --no-install tsx fuzz/signed_codes.ts "$runs" | grep -- '-execs:'
