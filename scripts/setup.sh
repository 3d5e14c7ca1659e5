#!/usr/bin/env bash
# Installs the Debian packages the program needs where they are missing, then configures and builds.
# Sourced by ./run and ./test; BUILD_DIR may be set by the caller, and BUILD_TARGETS to build only
# those targets (./run builds the program alone, ./test everything).
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-translations-l10n
  libsqlite3-dev libxlsxwriter-dev libfreexl-dev libxcb1-dev libfontconfig-dev libssl-dev
  # opened by the program at the first export and import, and at the first hash of a backup (the
  # -dev packages give their headers)
  libxlsxwriter4 libfreexl1 libssl3
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk
)
packages+=("${EXTRA_PACKAGES[@]:-}")

missing=()
for p in "${packages[@]}"; do
  [ -n "$p" ] || continue
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  # Another installation may hold the package manager's lock (a new desktop's automatic updates
  # run after its first start): wait for it, as apt-get itself does with DPkg::Lock::Timeout, and
  # try again should the lock be taken back between two of its steps.
  apt_get() {
    local tries=0 status log
    log=$(mktemp)
    while :; do
      status=0
      $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=1200 "$@" 2>&1 \
        | tee "$log" || status=$?
      if [ "$status" -ne 0 ] && grep -q 'Could not get lock' "$log" && [ "$tries" -lt 20 ]; then
        tries=$((tries + 1))
        echo "The package manager is busy with another installation; waiting for it..."
        sleep 15
        continue
      fi
      rm -f "$log"
      return "$status"
    done
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# Qt's meta-object code is generated per target; when the set of classes that need it changes
# (a branch merged, a form added), start that generation afresh so no class is left without it.
qobject_list=$(grep -rl --include='*.h' --include='*.cpp' 'Q_OBJECT' src tests bench 2>/dev/null | sort | md5sum)
if [ "$(cat "$BUILD_DIR/.qobject-files" 2>/dev/null)" != "$qobject_list" ]; then
  find "$BUILD_DIR" -maxdepth 2 -type d -name '*_autogen' -prune -exec rm -rf {} +
  echo "$qobject_list" > "$BUILD_DIR/.qobject-files"
fi
cmake --build "$BUILD_DIR" -j "$(nproc)" ${BUILD_TARGETS:+--target ${BUILD_TARGETS}}
