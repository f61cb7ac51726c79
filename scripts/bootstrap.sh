#!/usr/bin/env bash
# Installs what building, running and testing need, when it is missing: the
# Debian packages and the npm dependencies from the lock file. Quiet and quick
# when everything is there already.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libayatana-appindicator3-dev libsecret-1-dev
  libbrotli-dev nlohmann-json3-dev libgtest-dev
  libglib2.0-bin xvfb xauth dbus gnome-keyring libsecret-tools imagemagick x11-utils x11-apps xdotool libgl1-mesa-dri
  chromium fonts-liberation fonts-noto-core fonts-noto-cjk
  # The strip faces are cut from the Noto faces with these (npm run fonts:strip -w web).
  fonttools python3-brotli
  # The shell tests read what the window put on the clipboard.
  xclip
)
# `make fuzz` alone needs clang and its libFuzzer and sanitizer runtimes.
if [ "${BOOTSTRAP_FUZZ:-}" = 1 ]; then packages+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm dependencies: reinstall only when the lock file changed since the last install.
lock_hash=$(sha256sum package-lock.json | cut -d' ' -f1)
stamp=node_modules/.installed-lock-hash
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$lock_hash" ]; then
  echo "bootstrap: npm ci"
  npm ci --no-audit --no-fund --loglevel=error >/dev/null
  echo "$lock_hash" > "$stamp"
fi
