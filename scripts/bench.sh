#!/usr/bin/env bash
# Benchmarks, one "name: value" line per figure.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench
runs=${BENCH_RUNS:-11}

work=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and tells its number.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 10 number <"$work/display" || { echo "bench: Xvfb did not start" >&2; exit 1; }
display=":$number"

# One cold start: a fresh profile and runtime folder each time.
measure() {
  local home
  home=$(mktemp -d "$work/run.XXXX")
  mkdir -m 700 "$home/run"
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" NO_AT_BRIDGE=1 \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 dbus-run-session --config-file=scripts/quiet-session-bus.conf -- \
    "$bench/first_paint" 20000 "$@" 2>/dev/null | tail -n 1
}

shell_times=()
bare_times=()
for _ in $(seq "$runs"); do
  shell_times+=("$(measure "$bench/bench_shell")")
  bare_times+=("$(measure "$bench/bare_webview")")
done
median() { printf '%s\n' "$@" | grep -E '^[0-9]+$' | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
failures=$(printf '%s\n' "${shell_times[@]}" "${bare_times[@]}" | grep -cvE '^[0-9]+$' || true)
[ "$failures" -eq 0 ] || echo "first-paint-failed-runs: $failures" >&2
shell_ms=$(median "${shell_times[@]}")
bare_ms=$(median "${bare_times[@]}")
echo "first-paint-ms: $shell_ms"
echo "first-paint-bare-ms: $bare_ms"
awk -v s="$shell_ms" -v b="$bare_ms" 'BEGIN {printf "first-paint-ratio: %.3f\n", s / b}'

strip -o "$work/stripped" build/bin/orvantance-pellit-desktop
echo "binary-bytes: $(stat -c %s "$work/stripped")"
"$bench/asset_serve"
