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

# One cold start: a fresh profile and runtime folder each time. Prints the milliseconds,
# then the private memory in KiB when asked for with --uss-at.
measure() {
  local home
  home=$(mktemp -d "$work/run.XXXX")
  mkdir -m 700 "$home/run"
  env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" NO_AT_BRIDGE=1 \
    WEBKIT_DISABLE_COMPOSITING_MODE=1 dbus-run-session --config-file=scripts/quiet-session-bus.conf -- \
    "$bench/first_paint" "$@" 2>/dev/null | tail -n 1
  rm -rf "$home"
}

# The three programs alternate, so a busy spell on the machine weighs on all of them alike.
# Memory is read 10 s after the start (idle) in the first few runs only: each such run
# keeps its program that long.
uss_runs=${BENCH_USS_RUNS:-3}
declare -A times uss
for run in $(seq "$runs"); do
  uss_arg=()
  if [ "$run" -le "$uss_runs" ]; then uss_arg=(--uss-at 10000); fi
  for program in shell bare real; do
    case $program in
      shell) result=$(measure "${uss_arg[@]}" 20000 "$bench/bench_shell") ;;
      bare) result=$(measure "${uss_arg[@]}" 20000 "$bench/bare_webview") ;;
      real) result=$(measure "${uss_arg[@]}" --welcome 30000 build/bin/orvantance-pellit-desktop) ;;
    esac
    read -r ms kib <<<"${result:-x}"
    times[$program]+="${ms:-x} "
    if [ -n "${kib:-}" ]; then uss[$program]+="$kib "; fi
  done
done
median() { printf '%s\n' "$@" | grep -E '^[0-9]+$' | sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# shellcheck disable=SC2086 # the lists are space-separated numbers
{
  failures=$(printf '%s\n' ${times[shell]} ${times[bare]} ${times[real]} | grep -cvE '^[0-9]+$' || true)
  shell_ms=$(median ${times[shell]})
  bare_ms=$(median ${times[bare]})
  real_ms=$(median ${times[real]})
  shell_kib=$(median ${uss[shell]:-})
  bare_kib=$(median ${uss[bare]:-})
  real_kib=$(median ${uss[real]:-})
}
[ "$failures" -eq 0 ] || echo "first-paint-failed-runs: $failures" >&2
# "n/a" when either side has no figure (every run failed, or memory was not read).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "" || b == 0) printf "n/a"; else printf "%.3f", a / b}'; }
echo "first-paint-ms: $shell_ms"
echo "first-paint-bare-ms: $bare_ms"
echo "first-paint-ratio: $(ratio "$shell_ms" "$bare_ms")"
echo "welcome-paint-ms: $real_ms"
echo "welcome-paint-ratio: $(ratio "$real_ms" "$bare_ms")"
echo "idle-uss-kib: $real_kib"
echo "shell-uss-kib: $shell_kib"
echo "bare-uss-kib: $bare_kib"
echo "idle-uss-ratio: $(ratio "$real_kib" "$bare_kib")"
echo "shell-uss-ratio: $(ratio "$shell_kib" "$bare_kib")"

strip -o "$work/stripped" build/bin/orvantance-pellit-desktop
echo "binary-bytes: $(stat -c %s "$work/stripped")"
"$bench/asset_serve"
npx --no-install tsx bench/bundle_sizes.ts
