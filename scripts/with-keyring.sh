#!/bin/sh
# Runs a command against a throw-away secret store.
#
#   with-keyring.sh [--no-secret-service | --no-bus] -- command [args...]
#
# Default: a private session bus with an unlocked gnome-keyring login
# collection. --no-secret-service: a private bus on which nothing provides the
# Secret Service and nothing can be activated. --no-bus: no reachable bus.
#
# HOME and the XDG folders point into a fresh temporary folder so that no real
# keyring is touched, and DISPLAY is unset: a keyring prompt with a display
# waits for an answer that never comes.
here=$(cd "$(dirname "$0")" && pwd)
set -u

mode=keyring
while [ $# -gt 0 ]; do
  case "$1" in
    --no-secret-service) mode=no-service; shift ;;
    --no-bus) mode=no-bus; shift ;;
    --) shift; break ;;
    *) echo "with-keyring.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
[ $# -gt 0 ] || { echo "with-keyring.sh: no command given" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/data" "$scratch/config" "$scratch/cache" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

case "$mode" in
  keyring)
    # The password only unlocks this run's throw-away login keyring.
    dbus-run-session -- sh -c '
      printf %s "$(od -An -N16 -tx1 /dev/urandom | tr -d " \n")" |
        gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
      "$@"; status=$?
      # The daemon does not always leave with the bus; end it with the run.
      pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
        awk "{print \$2}")
      [ -n "$pid" ] && kill "$pid"
      exit $status' with-keyring "$@"
    ;;
  no-service)
    # The stock session config would activate the keyring from its .service
    # file; this one has no service folders at all.
    dbus-run-session --config-file="$here/quiet-session-bus.conf" -- "$@"
    ;;
  no-bus)
    DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/no-bus-here" "$@"
    ;;
esac
