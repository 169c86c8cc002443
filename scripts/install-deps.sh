#!/usr/bin/env bash
# Installs everything needed to build Gambetto, run it and run its tests (Debian 12).
# Idempotent: running it again installs nothing new. Extra package names given as arguments are
# installed the same way (scripts/fuzz.sh adds clang and its fuzzer runtime).
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl1-mesa-dev qt6-translations-l10n
  mdbtools-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth poppler-utils fonts-dejavu-core
  python3 python3-dbfread python3-dbf libdbd-xbase-perl
  sqlite3 time bc
  "$@"
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
