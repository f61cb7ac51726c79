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

# Every step is bounded: a run that hangs (a program that never draws, an X server that does
# not answer) is ended and counts as failed instead of holding the bench.
bounded() {  # seconds, command...
  local seconds=$1
  shift
  timeout --kill-after=5 "$seconds" "$@"
}

# One cold start: a fresh profile and runtime folder each time. Prints the milliseconds,
# then "uss=", "anon=" and "cpu=" figures when asked for with --uss-at and --cpu-for. Our
# programs run as a member runs them here: they choose how to draw themselves (without a GPU
# driver, as on this machine, without the engine's GL compositing). The bare program, the
# yardstick, always draws without compositing, so both sides draw the same way and the
# figures are the client's own cost.
measure() { run_cold "" "$@"; }
measure_bare() { run_cold WEBKIT_DISABLE_COMPOSITING_MODE=1 "$@"; }
run_cold() {
  local home mode=$1
  shift
  home=$(mktemp -d "$work/run.XXXX")
  mkdir -m 700 "$home/run"
  bounded 90 env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$home/run" DISPLAY="$display" NO_AT_BRIDGE=1 \
    ${mode:+"$mode"} dbus-run-session --config-file=scripts/quiet-session-bus.conf -- \
    "$bench/first_paint" "$@" 2>/dev/null | tail -n 1 || true
  rm -rf "$home"
}

# The figure named `name=` in a measured line, or nothing.
figure() { tr ' ' '\n' <<<"$2" | sed -n "s/^$1=//p"; }

# The three programs alternate, so a busy spell on the machine weighs on all of them alike.
declare -A times uss anon cpu
for run in $(seq "$runs"); do
  for program in shell bare real; do
    case $program in
      shell) result=$(measure 20000 "$bench/bench_shell") ;;
      bare) result=$(measure_bare 20000 "$bench/bare_webview") ;;
      real) result=$(measure --welcome 30000 build/bin/orvantance-pellit-desktop) ;;
    esac
    read -r ms _ <<<"${result:-x}"
    times[$program]+="${ms:-x} "
  done
done
# Memory (10 s after the start) and processor time (10 s on the first screen, from a second
# after it showed) in rounds of their own: each such run keeps its program 12 s.
uss_runs=${BENCH_USS_RUNS:-3}
for run in $(seq "$uss_runs"); do
  for program in shell bare real; do
    case $program in
      shell) result=$(measure --uss-at 10000 --cpu-for 10000 20000 "$bench/bench_shell") ;;
      bare) result=$(measure_bare --uss-at 10000 --cpu-for 10000 20000 "$bench/bare_webview") ;;
      real) result=$(measure --uss-at 10000 --cpu-for 10000 --welcome 30000 build/bin/orvantance-pellit-desktop) ;;
    esac
    uss[$program]+="$(figure uss "$result") "
    anon[$program]+="$(figure anon "$result") "
    cpu[$program]+="$(figure cpu "$result") "
  done
done
median() { printf '%s\n' "$@" | grep -E '^[0-9]+(\.[0-9]+)?$' | sort -g | awk '{a[NR]=$1} END {if (NR) print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# shellcheck disable=SC2086 # the lists are space-separated numbers
{
  failures=$(printf '%s\n' ${times[shell]} ${times[bare]} ${times[real]} | grep -cvE '^[0-9]+$' || true)
  shell_ms=$(median ${times[shell]})
  bare_ms=$(median ${times[bare]})
  real_ms=$(median ${times[real]})
  shell_kib=$(median ${uss[shell]:-})
  bare_kib=$(median ${uss[bare]:-})
  real_kib=$(median ${uss[real]:-})
  bare_anon=$(median ${anon[bare]:-})
  real_anon=$(median ${anon[real]:-})
  bare_cpu=$(median ${cpu[bare]:-})
  real_cpu=$(median ${cpu[real]:-})
}
[ "$failures" -eq 0 ] || echo "first-paint-failed-runs: $failures" >&2
# "n/a" when either side has no figure (every run failed, or memory was not read).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "" || b == 0) printf "n/a"; else printf "%.3f", a / b}'; }
difference() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "" || b == "") printf "n/a"; else printf "%d", a - b}'; }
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
echo "idle-anon-kib: ${real_anon:-n/a}"
echo "bare-anon-kib: ${bare_anon:-n/a}"
echo "idle-anon-above-bare-kib: $(difference "$real_anon" "$bare_anon")"
echo "welcome-idle-cpu-percent: ${real_cpu:-n/a}"
echo "bare-idle-cpu-percent: ${bare_cpu:-n/a}"

strip -o "$work/stripped" build/bin/orvantance-pellit-desktop
echo "binary-bytes: $(stat -c %s "$work/stripped")"
bounded 120 "$bench/asset_serve"
bounded 600 npx --no-install tsx bench/bundle_sizes.ts
