#!/usr/bin/env bash
# first_paint ends by itself, within its bound and with its program, when another
# client holds its X server: XOpenDisplay and XGetImage then block, and a bench
# must never hang on them. Runs on its own display (xvfb-run).
#   first_paint_bounded.sh <first_paint> <hold_display>
set -uo pipefail
first_paint=$1
holder=$2
work=$(mktemp -d)
holder_pid=
cleanup() {
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [ -s "$f" ] && { echo "--- $(basename "$f")"; cat "$f"; }; done
  exit 1
}

# Waits (at most 30 s) for a holder's file: the display is held from then on.
await_hold() {
  for _ in $(seq 300); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Whether a process has ended (a zombie left for its new parent to reap counts).
ended() {
  local state
  state=$(sed -n 's/^[^)]*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# 1. Held before the run starts: its XOpenDisplay blocks. The run still ends, with
#    the watchdog's status, after its wait (0.5 s) and the margin for ending a program.
"$holder" "$work/held-before" 2>"$work/holder.err" &
holder_pid=$!
await_hold "$work/held-before" || fail "the holder did not take the display"
timeout --kill-after=5 120 "$first_paint" 500 sleep 600 >"$work/run1.out" 2>"$work/run1.err"
status=$?
kill "$holder_pid" 2>/dev/null
wait "$holder_pid" 2>/dev/null
holder_pid=
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "first_paint hung on a held display (ended by timeout)"
[ "$status" -eq 3 ] || fail "first_paint on a held display: status $status, expected 3"
grep -q "did not end in time" "$work/run1.err" || fail "first_paint did not say why it ended"

# 2. Held by the program itself once the run has opened the display: the run's
#    XGetImage blocks. The watchdog ends the program too, so the display is free again.
timeout --kill-after=5 120 "$first_paint" 10000 "$holder" "$work/held-by-program" >"$work/run2.out" 2>"$work/run2.err"
status=$?
[ "$status" -ne 124 ] && [ "$status" -ne 137 ] || fail "first_paint hung while its program held the display (ended by timeout)"
[ -s "$work/held-by-program" ] || fail "the program never took the display (status $status)"
[ "$status" -eq 3 ] || fail "first_paint with its program holding the display: status $status, expected 3"
program=$(cat "$work/held-by-program")
for _ in $(seq 100); do ended "$program" && break; sleep 0.1; done
ended "$program" || fail "the program (pid $program) was left running"

# The display answers again.
timeout 30 xdpyinfo >/dev/null 2>"$work/xdpyinfo.err" || fail "the display stayed held after the runs"
echo "first_paint ended on a held display and with a program that held it"
