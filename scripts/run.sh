#!/usr/bin/env bash
# Starts the test backend on the origin the client was built for (API_BASE_URL,
# by default http://127.0.0.1:8787) and the desktop program against it. A backend
# that already answers there is used as it is, and said so. The backend this script
# starts keeps its state in a file of the user's data folder, so that a member is
# still signed in, with everything they made, at the next run. When the program
# ends, or this script is stopped, everything the script started is ended.
set -euo pipefail
cd "$(dirname "$0")/.."
program="${BUILD_DIR:-build}/bin/orvantance-pellit-desktop"

say() { echo "run: $*" >&2; }

backend_pid=""
program_pid=""
stop_all() {
  if [ -n "$program_pid" ]; then
    kill -TERM "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  if [ -n "$backend_pid" ]; then
    # npm and tsx start the server as a child of a child: end its whole process group.
    kill -TERM -- "-$backend_pid" 2>/dev/null || true
    for _ in $(seq 50); do
      kill -0 -- "-$backend_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$backend_pid" 2>/dev/null || true
  fi
}
trap stop_all EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

answers() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

origin="$(printf %s "${API_BASE_URL:-}" | tr -d '[:space:]')"
origin="${origin:-http://127.0.0.1:8787}"
port=""
if [[ "$origin" =~ ^http://(127\.0\.0\.1|localhost)(:([0-9]+))?/?$ ]]; then
  port="${BASH_REMATCH[3]:-80}"
fi

if [ -z "$port" ]; then
  say "the program talks to $origin; no test backend is started"
elif answers "$port"; then
  say "something already answers on 127.0.0.1:$port; the program uses that backend, which this run did not start and leaves running"
else
  # One file per port: two backends on two ports never write over each other's.
  data_home="${XDG_DATA_HOME:-}"
  [[ "$data_home" == /* ]] || data_home="$HOME/.local/share"
  state_file="$data_home/orvantance-pellit/test-backend-$port.json"
  say "the test backend keeps its members, their sign-ins and all they made in $state_file; to start afresh, remove that file while nothing runs"
  # Its own process group, so that stop_all reaches every process of it.
  set -m
  OP_TEST_BACKEND_STATE="$state_file" PORT="$port" npm --prefix test-backend --silent start </dev/null &
  backend_pid=$!
  set +m
  for _ in $(seq 300); do
    answers "$port" && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then
      status=0
      wait "$backend_pid" || status=$?
      backend_pid=""
      say "the test backend did not start (exit status $status)"
      exit 1
    fi
    sleep 0.1
  done
  if ! answers "$port"; then
    say "the test backend did not answer on 127.0.0.1:$port within 30 s"
    exit 1
  fi
fi

"$program" "$@" &
program_pid=$!
status=0
wait "$program_pid" || status=$?
program_pid=""
exit "$status"
