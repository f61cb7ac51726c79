#!/usr/bin/env bash
# Starts the test backend on 127.0.0.1:8787 (unless one already answers there)
# and the desktop shell against it; stops the backend when the shell ends.
set -euo pipefail
cd "$(dirname "$0")/.."

backend_pid=""
if ! (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  PORT=8787 npm --prefix test-backend --silent start &
  backend_pid=$!
  trap '[ -n "$backend_pid" ] && kill "$backend_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break
    sleep 0.1
  done
fi
./build/bin/orvantance-pellit-desktop "$@"
